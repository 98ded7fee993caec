#include "brixolt/woocommerce/frame.h"

#include <optional>
#include <vector>

#include "brixolt/messages.h"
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
  const std::string wanted = platform::AsciiLower(placeholder);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = platform::AsciiLower(address).find(wanted, pos)) != std::string::npos; pos = hit + placeholder.size()) {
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
  const std::string lower = platform::AsciiLower(contentType);
  if (lower.find("charset=iso-8859-1") != std::string::npos || lower.find("charset=windows-1252") != std::string::npos) {
    return platform::Windows1252ToUtf8(body);
  }
  return body;
}

std::string Quote(std::string_view text) {
  const std::string start = platform::Utf16Left(text, 300);
  return start.size() < text.size() ? start + " ..." : start;
}

// The parts of an absolute address that decide where a request goes.
struct Place {
  std::string scheme;  // lower case
  std::string origin;  // scheme, "://" and authority, as written
  std::string host;    // lower case, without user and port
  std::string rest;    // path and query ("" or beginning with "/" or "?")
};

std::optional<Place> PlaceOf(std::string_view address) {
  const std::size_t colon = address.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (address.substr(0, colon).find_first_of("/?#") != std::string_view::npos) return std::nullopt;
  Place place;
  place.scheme = platform::AsciiLower(address.substr(0, colon));
  const std::size_t end = address.find_first_of("/?#", colon + 3);
  const std::string_view authority = address.substr(colon + 3, end == std::string_view::npos ? end : end - colon - 3);
  place.origin = std::string(address.substr(0, colon + 3)) + std::string(authority);
  const std::size_t at = authority.rfind('@');
  std::string_view host = authority.substr(at == std::string_view::npos ? 0 : at + 1);
  host = host.starts_with('[') ? host.substr(0, host.find(']') + 1) : host.substr(0, host.find(':'));
  place.host = platform::AsciiLower(host);
  place.rest = end == std::string_view::npos ? std::string() : std::string(address.substr(end));
  return place;
}

// "/a/b/../c/./d" as "/a/c/d".
std::string WithoutDotSegments(std::string_view path) {
  std::vector<std::string_view> kept;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view segment = path.substr(start, slash - start);
    const bool last = slash == path.size();
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      if (last) kept.emplace_back();
    } else if (segment == ".") {
      if (last) kept.emplace_back();
    } else {
      kept.push_back(segment);
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string_view segment : kept) out.append("/").append(segment);
  return out.empty() ? "/" : out;
}

// What the merchant should put into the host line: the new address without
// the resource part this request added to the old one, where it kept it.
std::string NewBaseAddress(const std::string& host, const std::string& asked, const std::string& next) {
  std::string shown = next;
  const std::string base = EncodeAddress(NormaliseAddress(host));
  if (asked.starts_with(base)) {
    // "/media", "//media" (a host line ending in "/"), "settings/..." (TVMAIL)
    const std::size_t start = asked.find_first_not_of('/', base.size());
    const std::string resource = "/" + (start == std::string::npos ? std::string() : asked.substr(start));
    if (resource.size() > 1 && next.size() > resource.size() && next.ends_with(resource)) {
      shown = next.substr(0, next.size() - resource.size());
      std::string trimmed = host;
      while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ') trimmed.pop_back();
      if (trimmed.ends_with('/')) shown += "/";
    }
  }
  // A user and password in the address belong to nobody's eyes.
  return platform::AddressWithoutCredentials(shown);
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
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

std::string ResolveLocation(std::string_view asked, std::string_view location) {
  while (!location.empty() && static_cast<unsigned char>(location.front()) <= ' ') location.remove_prefix(1);
  while (!location.empty() && static_cast<unsigned char>(location.back()) <= ' ') location.remove_suffix(1);
  location = location.substr(0, location.find('#'));
  if (PlaceOf(location)) return EncodeAddress(location);
  const auto from = PlaceOf(asked);
  if (!from) return EncodeAddress(location);
  if (location.starts_with("//")) return EncodeAddress(from->scheme + ":" + std::string(location));
  const std::string path = from->rest.substr(0, from->rest.find('?'));
  std::string target;
  if (location.starts_with('/')) {
    target = std::string(location);
  } else if (location.starts_with('?') || location.empty()) {
    target = (path.empty() ? "/" : path) + std::string(location.empty() ? from->rest.substr(path.size()) : location);
  } else {
    target = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/')) + "/" + std::string(location);
  }
  const std::size_t query = target.find('?');
  const std::string query_part = query == std::string::npos ? std::string() : target.substr(query);
  return EncodeAddress(from->origin + WithoutDotSegments(target.substr(0, query)) + query_part);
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
  request.maxBodyBytes = kMaxAnswerBytes;
  request.connectTimeoutMs = kExchangeTimeoutMs;
  request.readTimeoutMs = kExchangeTimeoutMs;
  return request;
}

void RestFrame::AddParameter(std::string name, std::string value, ParamKind kind, bool doNotEncode) {
  params_.push_back({std::move(name), std::move(value), kind, doNotEncode, {}});
}

void RestFrame::AddListPage(int page, std::string_view order) {
  AddParameter("per_page", std::to_string(kListPageSize));
  AddParameter("page", std::to_string(page));
  AddParameter("orderby", "id");
  AddParameter("order", std::string(order));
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

platform::HttpResponse RestFrame::Send(const platform::HttpRequest& request) {
  try {
    return access_.transport.Send(request);
  } catch (const platform::BodyTooLarge& error) {
    // The same words as any failed exchange; only that it ends the job at once differs.
    throw AnswerTooLarge(platform::Fill(messages::kRequestFailed, {error.what()}));
  } catch (const platform::TransportError& error) {
    throw std::runtime_error(platform::Fill(messages::kRequestFailed, {error.what()}));
  }
}

// The frame follows a redirect itself, so that no transport turns a write
// into a read (libcurl and WinHTTP send a redirected POST on as a GET) and
// the credentials never reach another host.
void RestFrame::FollowRedirect(platform::HttpRequest& request, const std::string& asked, int status,
                               const std::string& location, int hop) const {
  const std::string next = ResolveLocation(request.url, location);
  const std::string shown = NewBaseAddress(shop_.host, asked, next);
  if (hop >= kMaxRedirects) {
    throw ShopMoved(platform::Fill(messages::kTooManyRedirects, {std::to_string(kMaxRedirects), shown}));
  }
  const auto from = PlaceOf(request.url);
  const auto to = PlaceOf(next);
  if (from && to && from->scheme == "https" && to->scheme == "http") {
    throw ShopMoved(platform::Fill(messages::kRedirectToHttp, {shown}));
  }
  // 303 asks for a GET of another resource: a write must not become one.
  const bool write = request.method != "GET";
  if (!from || !to || from->host != to->host || (to->scheme != "http" && to->scheme != "https") ||
      (status == 303 && write)) {
    throw ShopMoved(platform::Fill(messages::kShopMoved, {shown}));
  }
  request.url = next;
}

RestAnswer RestFrame::Execute() {
  platform::HttpRequest request = BuildRequest(baseAddress_, method_, params_, shop_.user, shop_.pw);
  const std::string asked = request.url;
  platform::HttpResponse response = Send(request);
  for (int hop = 0; IsRedirect(response.status); ++hop) {
    const std::string location = response.Header("Location");
    if (location.empty()) break;  // nowhere to go: the answer is what came
    FollowRedirect(request, asked, response.status, location, hop);
    response = Send(request);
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
    if (text.empty()) throw std::runtime_error(platform::Fill(messages::kEmptyAnswer, {std::to_string(status)}));
    throw std::runtime_error(platform::Fill(messages::kNoJson, {Quote(text)}));
  }
  return *json;
}

}  // namespace brixolt
