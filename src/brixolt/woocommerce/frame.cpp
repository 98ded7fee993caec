#include "brixolt/woocommerce/frame.h"

#include <cctype>

#include "brixolt/woocommerce/server_error.h"
#include "platform/text.h"

namespace brixolt {
namespace {

constexpr int kExchangeTimeoutMs = 30000;

const char* MethodName(Method method) {
  switch (method) {
    case Method::GET: return "GET";
    case Method::POST: return "POST";
    case Method::PUT: return "PUT";
    case Method::DELETE: return "DELETE";
  }
  return "GET";
}

std::string Hex(unsigned value, int minimumDigits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(out.size()) < minimumDigits) out.insert(out.begin(), '0');
  return out;
}

bool IsUnreserved(char16_t unit) {
  return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') || (unit >= '0' && unit <= '9') ||
         unit == '-' || unit == '.' || unit == '_' || unit == '~';
}

// Characters that may not stand in a URL; everything else of the address
// passes unchanged.
std::string EncodeAddress(std::string_view address) {
  static constexpr std::string_view kNotInUrl = "\"<>\\^`{|} ";
  std::string out;
  for (const char c : address) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || kNotInUrl.find(c) != std::string_view::npos) {
      out.push_back('%');
      out += Hex(b, 2);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string ReplaceSegment(std::string address, const std::string& name, const std::string& value) {
  const std::string placeholder = "{" + name + "}";
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string wanted = lower(placeholder);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = lower(address).find(wanted, pos)) != std::string::npos; pos = hit + placeholder.size()) {
    out += address.substr(pos, hit - pos) + value;
  }
  return out + address.substr(pos);
}

std::string WithCharset(const std::string& contentType) {
  if (contentType.starts_with("text/") && contentType.find("charset") == std::string::npos) {
    return contentType + "; charset=ISO-8859-1";
  }
  return contentType;
}

std::string DecodeBody(std::string body, const std::string& contentType) {
  std::string lower = contentType;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("charset=iso-8859-1") != std::string::npos || lower.find("charset=windows-1252") != std::string::npos) {
    return platform::Windows1252ToUtf8(body);
  }
  return body;
}

std::string Quote(std::string_view text) {
  const std::string start = platform::Utf16Left(text, 300);
  return start.size() < text.size() ? start + " ..." : start;
}

}  // namespace

std::string EncodeParameter(std::string_view text) {
  std::string out;
  for (const char16_t unit : platform::Utf8ToUtf16(text)) {
    if (IsUnreserved(unit)) {
      out.push_back(static_cast<char>(unit));
    } else {
      out.push_back('%');
      out += Hex(unit, 2);
    }
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(n >> shift) & 0x3F]);
  }
  if (i < bytes.size()) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(n >> 18) & 0x3F]);
    out.push_back(kAlphabet[(n >> 12) & 0x3F]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 0x3F] : '=');
    out.push_back('=');
  }
  return out;
}

std::string NormaliseAddress(std::string_view address) {
  std::size_t first = 0, last = address.size();
  while (first < last && static_cast<unsigned char>(address[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(address[last - 1]) <= ' ') --last;
  std::string out(address.substr(first, last - first));
  if (out.find("://") == std::string::npos) out = "http://" + out;
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

platform::HttpRequest BuildRequest(const std::string& baseAddress, Method method,
                                   const std::vector<RestParam>& params, const std::string& user,
                                   const std::string& pw) {
  platform::HttpRequest request;
  request.method = MethodName(method);
  std::string address = NormaliseAddress(baseAddress);
  for (const auto& p : params) {
    if (p.kind == ParamKind::UrlSegment) address = ReplaceSegment(address, p.name, p.value);
  }
  const bool withBody = method == Method::POST || method == Method::PUT;
  if (!withBody) {
    for (const auto& p : params) {
      if (p.kind != ParamKind::GetOrPost) continue;
      address += address.find('?') == std::string::npos ? "?" : "&";
      address += EncodeParameter(p.name) + "=" + (p.doNotEncode ? p.value : EncodeParameter(p.value));
    }
  } else {
    std::string contentType = "application/x-www-form-urlencoded";
    const RestParam* body = nullptr;
    for (const auto& p : params) {
      if (p.kind == ParamKind::Body) body = &p;
    }
    if (body != nullptr) {
      contentType = WithCharset(body->contentType);
      request.body = body->value;
    } else {
      std::string form;
      for (const auto& p : params) {
        if (p.kind != ParamKind::GetOrPost) continue;
        if (!form.empty()) form += "&";
        form += p.doNotEncode ? p.name + "=" + p.value : EncodeParameter(p.name) + "=" + EncodeParameter(p.value);
      }
      request.body = form;
    }
    request.headers.emplace_back("Content-Type", contentType);
  }
  for (const auto& p : params) {
    if (p.kind != ParamKind::Header) continue;
    request.headers.emplace_back(p.doNotEncode ? p.name : EncodeParameter(p.name),
                                 p.doNotEncode ? p.value : EncodeParameter(p.value));
  }
  request.headers.emplace_back("Authorization", "Basic " + Base64(user + ":" + pw));
  request.headers.emplace_back("Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,");
  request.headers.emplace_back("Accept-Charset", "UTF-8, *;q=0.8");
  request.url = EncodeAddress(address);
  request.followRedirects = true;
  request.maxBodyBytes = kMaxAnswerBytes;
  request.connectTimeoutMs = kExchangeTimeoutMs;
  request.readTimeoutMs = kExchangeTimeoutMs;
  return request;
}

void RestFrame::AddParameter(std::string name, std::string value, ParamKind kind, bool doNotEncode) {
  params_.push_back({std::move(name), std::move(value), kind, doNotEncode, {}});
}

void RestFrame::AddBody(std::string text, std::string contentType) {
  params_.push_back({"body", std::move(text), ParamKind::Body, false, std::move(contentType)});
}

void RestFrame::SetParameter(std::string name, std::string value, ParamKind kind, bool doNotEncode) {
  for (auto& p : params_) {
    if (p.kind == kind && p.name == name) {
      p.value = std::move(value);
      p.doNotEncode = doNotEncode;
      return;
    }
  }
  AddParameter(std::move(name), std::move(value), kind, doNotEncode);
}

RestAnswer RestFrame::Execute() {
  const platform::HttpRequest request = BuildRequest(baseAddress_, method_, params_, shop_.user, shop_.pw);
  platform::HttpResponse response;
  try {
    response = access_.transport.Send(request);
  } catch (const platform::BodyTooLarge&) {
    throw AnswerTooLarge("Die Antwort des Shops ist größer als " + std::to_string(kMaxAnswerBytes >> 20) +
                         " MB; sie wurde nicht weiter gelesen und der Auftrag abgebrochen.");
  } catch (const platform::TransportError& error) {
    throw std::runtime_error(std::string("REST-Anforderung fehlgeschlagen: ") + error.what());
  }
  if (response.status >= 500) {
    throw std::runtime_error(ServerErrorText(response.status, response.statusText,
                                             DecodeBody(std::move(response.body), response.contentType)));
  }
  RestAnswer answer;
  answer.status = response.status;
  answer.text = DecodeBody(std::move(response.body), response.contentType);
  answer.json = platform::ParseJson(answer.text);
  if (answer.json) std::string().swap(answer.text);  // only the tree is read from here on
  return answer;
}

const platform::JsonValue& RestAnswer::Json() const {
  if (!json) {
    if (text.empty()) throw std::runtime_error("Der Shop hat eine leere Antwort geliefert (HTTP-Status " + std::to_string(status) + ").");
    throw std::runtime_error("Die Antwort des Shops ist kein JSON: " + Quote(text));
  }
  return *json;
}

}  // namespace brixolt
