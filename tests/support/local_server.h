// An HTTP server of the test on a free port of 127.0.0.1 (cpp-httplib),
// listening from Start() until it is destroyed; one connection per request,
// as the programs open them.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

class LocalServer {
 public:
  httplib::Server server;
  int port = 0;

  // Routes are added to `server` before.
  void Start() {
    server.set_keep_alive_max_count(1);
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("no free port on 127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // stop() is ignored until the loop runs.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
  std::string Url(const std::string& path) const { return "http://" + HostAndPort() + path; }

 private:
  std::thread thread_;
};

}  // namespace testsupport
