// The Transport on Linux: libcurl with OpenSSL. libcurl adds a few lines of
// its own to a request; each is switched off here so that the server sees
// only what the caller built (plus Host and Content-Length, which HTTP needs).
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/http.h"
#include "platform/http_body.h"

namespace platform {
namespace {

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw TransportError(FailureKind::Connection, FailureFacts{0, 0, "curl_global_init"});
    }
  });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool HasHeader(const HttpRequest& request, std::string_view name) {
  return std::any_of(request.headers.begin(), request.headers.end(), [&](const auto& header) {
    return header.first.size() == name.size() && StartsWithNoCase(header.first, name);
  });
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void Add(const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) throw std::bad_alloc();
    list = grown;
  }
};

struct Easy {
  CURL* handle = curl_easy_init();
  ~Easy() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
};

// What arrives during one exchange. A new status line starts a new answer
// (after an interim 1xx), so it resets the rest.
struct Exchange {
  const HttpRequest* request = nullptr;
  CURL* handle = nullptr;
  HttpResponse response;
  std::uint64_t received = 0;
  bool reportedSinceTick = false;  // by the body callback, since the last progress tick
  bool reserved = false;
  bool abandoned = false;
  bool timedOut = false;
  bool outOfMemory = false;
  bool tooLarge = false;
  // The read time-out runs from the last byte in either direction.
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
};

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  std::string name, value;
  if (StartsWithNoCase(line, "HTTP/")) {
    // "HTTP/1.1 503 Service Unavailable": the reason is all after the code.
    exchange.response.statusText.clear();
    exchange.response.contentType.clear();
    exchange.response.headers.clear();
    exchange.response.body.clear();
    exchange.response.declaredLength = -1;
    exchange.received = 0;
    exchange.reserved = false;
    const auto codeStart = line.find(' ');
    if (codeStart != std::string_view::npos) {
      const auto reasonStart = line.find(' ', codeStart + 1);
      if (reasonStart != std::string_view::npos) exchange.response.statusText = Trim(line.substr(reasonStart + 1));
    }
  } else if (SplitHeaderLine(line, name, value)) {
    try {
      if (StartsWithNoCase(name, "content-type") && name.size() == 12) exchange.response.contentType = value;
      exchange.response.headers.emplace_back(std::move(name), std::move(value));
    } catch (const std::bad_alloc&) {
      exchange.outOfMemory = true;
      return 0;
    }
  }
  return size * count;
}

void ReserveForDeclaredLength(Exchange& exchange) {
  exchange.reserved = true;
  curl_off_t declared = -1;
  if (curl_easy_getinfo(exchange.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK) return;
  // Growing by doubling would hold the old and the new buffer at once;
  // a declared length lets the body be held once. A length beyond reason
  // is left to ordinary growth.
  constexpr curl_off_t kLargestReserve = curl_off_t{1} << 31;
  if (declared <= 0 || declared > kLargestReserve) return;
  try {
    exchange.response.body.reserve(static_cast<std::size_t>(declared));
  } catch (const std::bad_alloc&) {
  }
}

// False when the caller gives the exchange up.
bool Report(Exchange& exchange) {
  if (!exchange.request->onProgress || exchange.request->onProgress(exchange.received)) return true;
  exchange.abandoned = true;
  return false;
}

// The caller's sink takes the bytes; it learns the answer's head with the first.
bool HandOver(Exchange& exchange, std::string_view bytes) {
  if (exchange.received == 0) {
    long status = 0;
    curl_easy_getinfo(exchange.handle, CURLINFO_RESPONSE_CODE, &status);
    exchange.response.status = static_cast<int>(status);
    curl_off_t declared = -1;
    if (curl_easy_getinfo(exchange.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK) declared = -1;
    exchange.response.declaredLength = declared;
  }
  if (exchange.request->onBody(exchange.response, bytes)) return true;
  exchange.abandoned = true;
  return false;
}

std::size_t OnBodyBytes(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  const std::uint64_t limit = exchange.request->maxBodyBytes;
  if (limit > 0 && exchange.received + length > limit) {
    exchange.tooLarge = true;
    return CURL_WRITEFUNC_ERROR;
  }
  try {
    if (exchange.request->onBody) {
      if (!HandOver(exchange, std::string_view(data, length))) return CURL_WRITEFUNC_ERROR;
    } else {
      if (!exchange.reserved) ReserveForDeclaredLength(exchange);
      MakeRoomWithin(exchange.response.body, length, limit);
      exchange.response.body.append(data, length);
    }
  } catch (const std::bad_alloc&) {
    exchange.outOfMemory = true;
    return CURL_WRITEFUNC_ERROR;
  }
  exchange.received += length;
  exchange.reportedSinceTick = true;
  if (!Report(exchange)) return CURL_WRITEFUNC_ERROR;
  return length;
}

bool IsConnected(CURL* handle) {
  curl_off_t connected = 0;
  return curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK && connected > 0;
}

// libcurl calls this after every read and at least once a second while the
// line is quiet, so the read time-out is checked here, and a caller hears
// from the exchange, and can give it up, even when no bytes come. libcurl's
// own low-speed check averages over several seconds and would strike late
// after a burst.
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& exchange = *static_cast<Exchange*>(user);
  const auto now = std::chrono::steady_clock::now();
  if (down != exchange.lastDown || up != exchange.lastUp || !IsConnected(exchange.handle)) {
    exchange.lastDown = down;
    exchange.lastUp = up;
    exchange.lastActivity = now;
  } else if (now - exchange.lastActivity >= std::chrono::milliseconds(exchange.request->readTimeoutMs)) {
    exchange.timedOut = true;
    return 1;
  }
  // Body bytes are reported as they come; this tick only fills the quiet.
  if (std::exchange(exchange.reportedSinceTick, false)) return 0;
  return Report(exchange) ? 0 : 1;
}

// What libcurl's code means for the merchant; its own text is English and
// may carry the address, so it never reaches a message.
FailureKind KindOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return FailureKind::TimeOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return FailureKind::Tls;
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_OUT_OF_MEMORY:
      return FailureKind::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
      return FailureKind::Cancelled;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return FailureKind::BadRequest;
    default:
      return FailureKind::Connection;
  }
}

// TLS sessions outlive the exchange that made them: every later connection
// to the same server takes its session up again instead of a full
// handshake. libcurl keys the sessions by host, port and every certificate
// setting, and still checks the name against the certificate of the session.
class SessionShare {
 public:
  SessionShare() {
    try {
      InitialiseCurlOnce();
    } catch (const TransportError&) {
      return;  // the first exchange reports it
    }
    share_ = curl_share_init();
    if (share_ != nullptr) curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~SessionShare() {
    if (share_ != nullptr) curl_share_cleanup(share_);
  }
  SessionShare(const SessionShare&) = delete;
  SessionShare& operator=(const SessionShare&) = delete;
  CURLSH* get() const { return share_; }

 private:
  CURLSH* share_ = nullptr;
};

class CurlTransport final : public Transport {
 public:
  HttpResponse Send(const HttpRequest& request) override {
    try {
      return Perform(request);
    } catch (const std::bad_alloc&) {
      throw TransportError(FailureKind::TooLarge);  // out of memory: a failed exchange like any other
    }
  }

 private:
  HttpResponse Perform(const HttpRequest& request) {
    InitialiseCurlOnce();
    Easy easy;
    if (easy.handle == nullptr) {
      throw TransportError(FailureKind::Connection, FailureFacts{0, 0, "curl_easy_init"});
    }
    CURL* const h = easy.handle;

    Exchange exchange;
    exchange.request = &request;
    exchange.handle = h;

    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    if (request.acceptCookies) curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");

    if (sessions_.get() != nullptr) curl_easy_setopt(h, CURLOPT_SHARE, sessions_.get());
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Debian's libcurl has a compiled-in bundle and would ignore these.
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
      curl_easy_setopt(h, CURLOPT_CAINFO, file);
    }
    if (const char* folder = std::getenv("SSL_CERT_DIR"); folder != nullptr && *folder != '\0') {
      curl_easy_setopt(h, CURLOPT_CAPATH, folder);
    }

    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, request.connectTimeoutMs)));
    // A declared length beyond the bound ends the exchange before the body.
    if (request.maxBodyBytes > 0) {
      curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    }

    SetMethod(h, request);
    CheckHeaderLines(request);
    HeaderList headers;
    for (const auto& [name, value] : request.headers) {
      // "Name:" alone would tell libcurl to drop the line; "Name;" sends it empty.
      headers.Add(value.empty() ? name + ";" : name + ": " + value);
    }
    headers.Add("Expect:");
    if (!HasHeader(request, "Accept")) headers.Add("Accept:");
    if (!HasHeader(request, "Content-Type")) headers.Add("Content-Type:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);

    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBodyBytes);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(h);
    if (exchange.abandoned) throw TransportError(FailureKind::Cancelled);
    if (exchange.outOfMemory) throw TransportError(FailureKind::TooLarge);
    if (exchange.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      throw BodyTooLarge(FailureFacts{0, request.maxBodyBytes, {}});
    }
    if (exchange.timedOut) throw TransportError(FailureKind::TimeOut, FailureFacts{request.readTimeoutMs, 0, {}});
    if (result != CURLE_OK) {
      throw TransportError(KindOf(result), FailureFacts{request.connectTimeoutMs, 0,
                                                         "curl " + std::to_string(static_cast<int>(result))});
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    exchange.response.status = static_cast<int>(status);
    curl_off_t declared = -1;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared >= 0) {
      exchange.response.declaredLength = declared;
    }
    return std::move(exchange.response);
  }

  SessionShare sessions_;  // one thread uses the transport at a time: no locks

  static void SetMethod(CURL* h, const HttpRequest& request) {
    const std::string& method = request.method;
    const bool sendsBody = method == "POST" || method == "PUT" || !request.body.empty();
    if (method == "GET" && request.body.empty()) {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
      return;
    }
    if (method == "HEAD") {
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
      return;
    }
    if (sendsBody) {
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    }
    if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
};

}  // namespace

std::unique_ptr<Transport> MakeTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace platform
