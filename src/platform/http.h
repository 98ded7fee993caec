// One HTTP exchange: the caller builds every byte the server may see; a
// Transport only carries it.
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

  bool followRedirects = true;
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
};

// The exchange did not complete: no connection, TLS, time-out, abandoned.
class TransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The answer's body outgrew HttpRequest::maxBodyBytes.
class BodyTooLarge : public TransportError {
 public:
  using TransportError::TransportError;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Throws TransportError. A fresh connection for every exchange.
  virtual HttpResponse Send(const HttpRequest& request) = 0;
};

std::unique_ptr<Transport> MakeTransport();

}  // namespace platform
