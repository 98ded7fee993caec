// One HTTP exchange: the caller builds every byte the server may see; a
// Transport only carries it.
//
// The contract both transports keep (http_posix.cpp with libcurl, http_win32.cpp with WinHTTP):
// - onProgress is called with the body bytes received so far as they
//   arrive, and while none arrive at least once a second, so that a cancel
//   (onProgress returning false) reaches an exchange that has stalled.
//   WinHTTP cannot: a read waits inside the library until bytes come or the
//   read time-out strikes, and only then is onProgress called again.
// - readTimeoutMs bounds each wait for bytes, not the whole exchange.
// - A failure is a TransportError of one FailureKind; its message comes from
//   FailureText, the same German text on every system.
// - A redirect is never followed: a 3xx comes back as the answer, its
//   Location among the headers, so that the caller decides where (and with
//   which credentials) the request goes next, the same on every system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct HttpResponse;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent in this order; lines of the same name are all sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  bool acceptCookies = false;
  int connectTimeoutMs = 30000;
  int readTimeoutMs = 30000;
  // A body longer than this abandons the exchange with BodyTooLarge before
  // more is held; 0: no bound.
  std::uint64_t maxBodyBytes = 0;
  // Called as bytes arrive; returning false abandons the exchange.
  std::function<bool(std::uint64_t received)> onProgress;
  // When set, the body is handed over here as it arrives instead of being
  // kept in HttpResponse::body, so that a large answer is never held whole.
  // `head` is the answer the bytes belong to, without its body. Returning
  // false abandons the exchange.
  std::function<bool(const HttpResponse& head, std::string_view bytes)> onBody;
};

struct HttpResponse {
  int status = 0;
  std::string statusText;
  std::string contentType;
  std::string body;
  std::int64_t declaredLength = -1;  // Content-Length; -1 when not given
  // Every header line of the answer in arrival order, values without the
  // blanks around them.
  std::vector<std::pair<std::string, std::string>> headers{};

  // The value of the first line of that name (any case); empty when none.
  std::string Header(std::string_view name) const;
};

// The address to show (status line, journal): without the user and password
// it may carry before its host.
std::string AddressWithoutCredentials(std::string_view address);

// Splits "Name: value" into its two parts, the blanks around the value
// dropped; false for a line without a colon (a status line, the end).
bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value);

enum class FailureKind {
  Connection,  // no connection, or it broke off; also a malformed answer
  TimeOut,     // no byte for readTimeoutMs (connectTimeoutMs to connect)
  Tls,         // the secure connection failed, the certificate included
  TooLarge,    // the answer outgrew maxBodyBytes or the memory
  Cancelled,   // onProgress or onBody returned false
  BadRequest,  // the request cannot be sent as built: nothing was sent
};

// The facts a failure's text may name.
struct FailureFacts {
  int timeoutMs = 0;
  std::uint64_t limitBytes = 0;  // 0: the memory ran out
  std::string code;              // the library's own code, for support
};

// The merchant's text of a failure.
std::string FailureText(FailureKind kind, const FailureFacts& facts = {});

// The exchange did not complete.
class TransportError : public std::runtime_error {
 public:
  explicit TransportError(FailureKind kind, const FailureFacts& facts = {})
      : std::runtime_error(FailureText(kind, facts)), kind_(kind) {}
  FailureKind kind() const { return kind_; }

 private:
  FailureKind kind_;
};

// The answer's body outgrew HttpRequest::maxBodyBytes.
class BodyTooLarge : public TransportError {
 public:
  explicit BodyTooLarge(const FailureFacts& facts) : TransportError(FailureKind::TooLarge, facts) {}
};

// Throws TransportError (BadRequest) for a header line the transports must
// not send: an empty name, a ":" in the name, a control character anywhere
// (a line break would let a value start lines of its own).
void CheckHeaderLines(const HttpRequest& request);

class Transport {
 public:
  virtual ~Transport() = default;
  // Throws TransportError. A fresh connection for every exchange.
  virtual HttpResponse Send(const HttpRequest& request) = 0;
};

std::unique_ptr<Transport> MakeTransport();

}  // namespace platform
