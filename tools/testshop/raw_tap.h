// A byte pipe in front of the HTTP server that keeps each request's head
// (request line and header lines) exactly as it arrived. cpp-httplib 0.11
// percent-decodes header values and sorts header lines by name; the shop and
// its log need them as sent. For HTTPS the pipe also holds the TLS end
// (OpenSSL), so the shop sees the same bytes over both.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testshop/testshop.h"

namespace testshop {

class RawTap {
 public:
  RawTap() = default;
  ~RawTap();
  RawTap(const RawTap&) = delete;
  RawTap& operator=(const RawTap&) = delete;

  // Listens on 127.0.0.1:port (0: a free port) and passes every connection
  // on to 127.0.0.1:backendPort; with a certificate and key (PEM files) the
  // clients speak TLS. Returns the port it listens on, -1 on failure.
  int Start(int port, int backendPort, const std::string& certificateFile = {}, const std::string& keyFile = {});
  void Stop();

  // The request head that arrived on the connection the tap forwarded from
  // this local port (the server sees it as the peer's port).
  std::optional<std::string> Head(int forwardingPort) const;

  // TLS handshakes so far; none without TLS.
  TlsHandshakes Handshakes() const;

 private:
  void AcceptLoop();
  void Pipe(int client);

  struct TlsContext;
  std::shared_ptr<TlsContext> tls_;
  int listener_ = -1;
  int backendPort_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::map<int, std::string> heads_;
  std::vector<int> openSockets_;
  struct Pipeline {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Pipeline> pipes_;
};

// A request head split into its request line and its header lines, values
// without the blanks around them.
struct RequestHead {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
};
RequestHead SplitRequestHead(const std::string& head);

}  // namespace testshop
