// The Transport on Windows: WinHTTP. Like the libcurl one it sends only the
// header lines the caller built (WinHTTP adds Host, Content-Length and
// Connection, as HTTP needs), takes a new connection for every exchange and
// leaves certificates to the system's store.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/http_body.h"
#include "platform/text_win32.h"

namespace platform {
namespace {

constexpr DWORD kWsaTimedOut = 10060;

class Handle {
 public:
  explicit Handle(HINTERNET handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

// What WinHTTP's code means for the merchant; the code stays in the text
// for support.
FailureKind KindOf(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
    case kWsaTimedOut:
      return FailureKind::TimeOut;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return FailureKind::Tls;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return FailureKind::TooLarge;
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return FailureKind::BadRequest;
    default:
      return FailureKind::Connection;
  }
}

[[noreturn]] void Fail(int timeoutMs) {
  const DWORD code = GetLastError();
  throw TransportError(KindOf(code), FailureFacts{timeoutMs, 0, std::to_string(code)});
}

std::wstring QueryText(HINTERNET request, DWORD what) {
  DWORD bytes = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bytes, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(bytes / sizeof(wchar_t));
  return text;
}

void SetOption(HINTERNET handle, DWORD option, DWORD value) {
  WinHttpSetOption(handle, option, &value, sizeof value);
}

struct Target {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;  // path and query, exactly as given
};

Target CrackUrl(const std::string& url) {
  const std::wstring wide = Wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (wide.empty() || !WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) || parts.dwHostNameLength == 0) {
    throw TransportError(FailureKind::BadRequest);
  }
  Target target;
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target.port = parts.nPort;
  target.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  std::wstring extra(parts.lpszExtraInfo != nullptr ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
  // A fragment belongs to the reader, not to the request.
  extra = extra.substr(0, extra.find(L'#'));
  target.object += extra;
  if (target.object.empty()) target.object = L"/";
  return target;
}

class WinHttpTransport final : public Transport {
 public:
  HttpResponse Send(const HttpRequest& request) override {
    CheckHeaderLines(request);
    const Target target = CrackUrl(request.url);
    const int connectMs = std::max(1, request.connectTimeoutMs);
    const int readMs = std::max(1, request.readTimeoutMs);

    // Cookies live in a session, so an exchange that takes them has one of
    // its own. The others share the transport's session, and with it
    // Schannel's cache of TLS sessions: a later connection to the same
    // server resumes the earlier session instead of a full handshake.
    // Keep-alive stays off, so no connection is reused.
    const Handle ownSession(request.acceptCookies ? OpenSession() : nullptr);
    if (request.acceptCookies && !ownSession) Fail(connectMs);
    if (!request.acceptCookies && !shared_) {
      shared_ = std::make_unique<Handle>(OpenSession());
      if (!*shared_) {
        shared_.reset();
        Fail(connectMs);
      }
    }
    HINTERNET const session = request.acceptCookies ? ownSession.get() : shared_->get();
    const Handle connection(WinHttpConnect(session, target.host.c_str(), target.port, 0));
    if (!connection) Fail(connectMs);

    const std::wstring method = Wide(request.method);
    // The address is sent as the caller encoded it.
    const DWORD flags = (target.secure ? WINHTTP_FLAG_SECURE : 0) | WINHTTP_FLAG_ESCAPE_DISABLE |
                        WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
    const Handle exchange(WinHttpOpenRequest(connection.get(), method.c_str(), target.object.c_str(), nullptr,
                                             WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!exchange) Fail(connectMs);
    HINTERNET const h = exchange.get();

    WinHttpSetTimeouts(h, connectMs, connectMs, readMs, readMs);
    SetOption(h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, static_cast<DWORD>(readMs));
    // A redirect comes back to the caller (http.h): WinHTTP would send a
    // redirected POST on as a GET without its body.
    DWORD disabled = WINHTTP_DISABLE_KEEP_ALIVE | WINHTTP_DISABLE_REDIRECTS;
    if (!request.acceptCookies) disabled |= WINHTTP_DISABLE_COOKIES;
    SetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, disabled);

    // One line at a time: a second line of the same name (Content-Type)
    // goes out as a line of its own, in order.
    for (const auto& [name, value] : request.headers) {
      const std::wstring line = Wide(name + ": " + value);
      if (!WinHttpAddRequestHeaders(h, line.c_str(), static_cast<DWORD>(line.size()), WINHTTP_ADDREQ_FLAG_ADD)) {
        Fail(connectMs);
      }
    }

    if (request.body.size() > 0xFFFFFFFFu) throw TransportError(FailureKind::BadRequest);
    const auto bodyLength = static_cast<DWORD>(request.body.size());
    void* const body = request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data());
    if (!WinHttpSendRequest(h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, bodyLength, bodyLength, 0)) Fail(connectMs);
    if (!Progress(request, 0)) throw TransportError(FailureKind::Cancelled);
    if (!WinHttpReceiveResponse(h, nullptr)) Fail(readMs);

    HttpResponse response;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      Fail(readMs);
    }
    response.status = static_cast<int>(status);
    response.statusText = Narrow(QueryText(h, WINHTTP_QUERY_STATUS_TEXT));
    response.contentType = Narrow(QueryText(h, WINHTTP_QUERY_CONTENT_TYPE));
    response.declaredLength = DeclaredLength(h);
    response.headers = HeaderLines(h);
    ReadBody(h, request, response, readMs);
    return response;
  }

 private:
  // No agent name: the caller's header lines are all the server sees.
  static HINTERNET OpenSession() {
    return WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  }

  std::unique_ptr<Handle> shared_;

  static bool Progress(const HttpRequest& request, std::uint64_t received) {
    return !request.onProgress || request.onProgress(received);
  }

  [[noreturn]] static void TooLarge(const HttpRequest& request) {
    throw BodyTooLarge(FailureFacts{0, request.maxBodyBytes, {}});
  }

  // Every line after the status line, in arrival order.
  static std::vector<std::pair<std::string, std::string>> HeaderLines(HINTERNET h) {
    std::vector<std::pair<std::string, std::string>> lines;
    const std::string raw = Narrow(QueryText(h, WINHTTP_QUERY_RAW_HEADERS_CRLF));
    std::string name, value;
    for (std::size_t start = 0; start < raw.size();) {
      std::size_t end = raw.find("\r\n", start);
      if (end == std::string::npos) end = raw.size();
      if (SplitHeaderLine(std::string_view(raw).substr(start, end - start), name, value)) {
        lines.emplace_back(std::move(name), std::move(value));
      }
      start = end + 2;
    }
    return lines;
  }

  // Content-Length as a 64-bit number: WinHTTP's own number form stops at 4 GiB.
  static std::int64_t DeclaredLength(HINTERNET h) {
    const std::wstring text = QueryText(h, WINHTTP_QUERY_CONTENT_LENGTH);
    if (text.empty() || text.size() > 18) return -1;
    std::int64_t length = 0;
    for (wchar_t c : text) {
      if (c < L'0' || c > L'9') return -1;
      length = length * 10 + (c - L'0');
    }
    return length;
  }

  static void ReadBody(HINTERNET h, const HttpRequest& request, HttpResponse& response, int readMs) {
    const std::uint64_t limit = request.maxBodyBytes;
    const std::int64_t declared = response.declaredLength;
    if (limit > 0 && declared > 0 && static_cast<std::uint64_t>(declared) > limit) TooLarge(request);
    // A declared length lets the body be held once instead of growing.
    if (!request.onBody && declared > 0 && declared <= (std::int64_t{1} << 31)) {
      try {
        response.body.reserve(static_cast<std::size_t>(declared));
      } catch (const std::bad_alloc&) {
      }
    }
    std::uint64_t received = 0;
    char buffer[64 * 1024];
    for (;;) {
      DWORD read = 0;
      if (!WinHttpReadData(h, buffer, sizeof buffer, &read)) Fail(readMs);
      if (read == 0) return;
      if (limit > 0 && received + read > limit) TooLarge(request);
      if (request.onBody) {
        if (!request.onBody(response, std::string_view(buffer, read))) {
          throw TransportError(FailureKind::Cancelled);
        }
      } else {
        try {
          MakeRoomWithin(response.body, read, limit);
          response.body.append(buffer, read);
        } catch (const std::bad_alloc&) {
          throw TransportError(FailureKind::TooLarge);
        }
      }
      received += read;
      if (!Progress(request, received)) throw TransportError(FailureKind::Cancelled);
    }
  }
};

}  // namespace

std::unique_ptr<Transport> MakeTransport() { return std::make_unique<WinHttpTransport>(); }

}  // namespace platform
