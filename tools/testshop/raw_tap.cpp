#include "testshop/raw_tap.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace testshop {
namespace {

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

int LocalPort(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return -1;
  return ntohs(address.sin_port);
}

}  // namespace

struct RawTap::TlsContext {
  SSL_CTX* context = nullptr;
  std::atomic<int> handshakes{0};
  std::atomic<int> resumed{0};
  ~TlsContext() {
    if (context) SSL_CTX_free(context);
  }
};

RawTap::~RawTap() { Stop(); }

int RawTap::Start(int port, int backendPort, const std::string& certificateFile, const std::string& keyFile) {
  backendPort_ = backendPort;
  if (!certificateFile.empty()) {
    tls_ = std::make_shared<TlsContext>();
    tls_->context = SSL_CTX_new(TLS_server_method());
    if (tls_->context == nullptr ||
        SSL_CTX_use_certificate_chain_file(tls_->context, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_->context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(tls_->context) != 1) {
      tls_.reset();
      return -1;
    }
    // Sessions of TLS 1.2 are found again by id in this context; those of
    // 1.3 come back as tickets.
    static const unsigned char kSessionContext[] = "testshop";
    SSL_CTX_set_session_id_context(tls_->context, kSessionContext, sizeof kSessionContext - 1);
  }
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return -1;
  const int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 64) != 0) {
    close(listener_);
    listener_ = -1;
    return -1;
  }
  stopping_ = false;
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return LocalPort(listener_);
}

void RawTap::Stop() {
  if (listener_ < 0) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
    for (int fd : openSockets_) shutdown(fd, SHUT_RDWR);
  }
  shutdown(listener_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  close(listener_);
  listener_ = -1;
  std::vector<Pipeline> pipes;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    pipes.swap(pipes_);
  }
  for (auto& pipe : pipes) pipe.thread.join();
}

TlsHandshakes RawTap::Handshakes() const {
  if (!tls_) return {};
  return {tls_->handshakes.load(), tls_->resumed.load()};
}

std::optional<std::string> RawTap::Head(int forwardingPort) const {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = heads_.find(forwardingPort);
  if (it == heads_.end()) return std::nullopt;
  return it->second;
}

void RawTap::AcceptLoop() {
  for (;;) {
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopping_) {
      close(client);
      return;
    }
    // Finished pipes are joined here, so a long run keeps no dead threads.
    for (auto it = pipes_.begin(); it != pipes_.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = pipes_.erase(it);
      } else {
        ++it;
      }
    }
    openSockets_.push_back(client);
    auto done = std::make_shared<std::atomic<bool>>(false);
    pipes_.push_back({std::thread([this, client, done] {
                        Pipe(client);
                        done->store(true);
                      }),
                      done});
  }
}

void RawTap::Pipe(int client) {
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_->context);
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ERR_clear_error();
      std::lock_guard<std::mutex> guard(mutex_);
      openSockets_.erase(std::remove(openSockets_.begin(), openSockets_.end(), client), openSockets_.end());
      close(client);
      return;
    }
    ++tls_->handshakes;
    if (SSL_session_reused(ssl)) ++tls_->resumed;
  }
  const auto readClient = [&](char* buffer, std::size_t size) -> ssize_t {
    if (ssl == nullptr) return recv(client, buffer, size, 0);
    const int got = SSL_read(ssl, buffer, static_cast<int>(size));
    return got > 0 ? got : -1;
  };
  const auto writeClient = [&](const char* data, std::size_t size) {
    if (ssl == nullptr) return SendAll(client, data, size);
    while (size > 0) {
      const int sent = SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 16)));
      if (sent <= 0) return false;
      data += sent;
      size -= static_cast<std::size_t>(sent);
    }
    return true;
  };
  const int backend = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(backendPort_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected =
      backend >= 0 && connect(backend, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const int forwardingPort = connected ? LocalPort(backend) : -1;
  if (connected) {
    const int yes = 1;
    setsockopt(backend, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::lock_guard<std::mutex> guard(mutex_);
    openSockets_.push_back(backend);
  }

  std::string head;
  bool headDone = false;
  bool clientOpen = connected, backendOpen = connected;
  char buffer[1 << 16];
  while (backendOpen) {
    pollfd fds[2] = {{client, static_cast<short>(clientOpen ? POLLIN : 0), 0}, {backend, POLLIN, 0}};
    // Bytes TLS has already decrypted do not show in poll().
    const bool buffered = clientOpen && ssl != nullptr && SSL_pending(ssl) > 0;
    if (poll(fds, 2, buffered ? 0 : -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (buffered) fds[0].revents |= POLLIN;
    if (clientOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t got = readClient(buffer, sizeof buffer);
      if (got <= 0) {
        clientOpen = false;
        shutdown(backend, SHUT_WR);
      } else {
        if (!headDone) {
          head.append(buffer, static_cast<std::size_t>(got));
          const std::size_t end = head.find("\r\n\r\n");
          if (end != std::string::npos || head.size() > (1 << 20)) {
            // Recorded before the server can have the whole head.
            head.resize(std::min(head.size(), end == std::string::npos ? head.size() : end + 4));
            std::lock_guard<std::mutex> guard(mutex_);
            heads_[forwardingPort] = head;
            headDone = true;
          }
        }
        if (!SendAll(backend, buffer, static_cast<std::size_t>(got))) break;
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = recv(backend, buffer, sizeof buffer, 0);
      if (got <= 0) {
        backendOpen = false;
      } else if (!writeClient(buffer, static_cast<std::size_t>(got))) {
        break;
      }
    }
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    openSockets_.erase(std::remove(openSockets_.begin(), openSockets_.end(), client), openSockets_.end());
    openSockets_.erase(std::remove(openSockets_.begin(), openSockets_.end(), backend), openSockets_.end());
    heads_.erase(forwardingPort);
  }
  if (backend >= 0) close(backend);
  if (ssl != nullptr) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ERR_clear_error();
  }
  shutdown(client, SHUT_RDWR);
  close(client);
}

}  // namespace testshop

namespace testshop {

RequestHead SplitRequestHead(const std::string& head) {
  RequestHead split;
  std::size_t start = 0;
  bool first = true;
  while (start < head.size()) {
    std::size_t end = head.find("\r\n", start);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(start, end - start);
    start = end + 2;
    if (first) {
      first = false;
      const std::size_t blank = line.find(' ');
      const std::size_t last = line.rfind(' ');
      split.method = line.substr(0, blank);
      if (blank != std::string::npos && last > blank) split.target = line.substr(blank + 1, last - blank - 1);
      continue;
    }
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    const std::size_t from = value.find_first_not_of(" \t");
    const std::size_t to = value.find_last_not_of(" \t");
    value = from == std::string::npos ? std::string() : value.substr(from, to - from + 1);
    split.headers.emplace_back(line.substr(0, colon), value);
  }
  return split;
}

}  // namespace testshop
