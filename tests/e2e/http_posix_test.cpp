// The libcurl transport against servers of the test on 127.0.0.1: what
// reaches the wire byte for byte, and what comes back.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/http.h"
#include "support/local_server.h"

namespace {

using testsupport::LocalServer;

using platform::HttpRequest;
using platform::HttpResponse;
using platform::TransportError;
using testing::HasSubstr;

// Records each request's bytes as they arrived and answers with fixed bytes.
// One connection per request, which is what the transport promises anyway.
class RawServer {
 public:
  explicit RawServer(std::string answer) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("raw server cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawServer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    for (;;) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      std::string bytes = ReadRequest(connection);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(bytes));
      }
      if (write(connection, answer_.data(), answer_.size()) < 0) {
      }
      close(connection);
    }
  }

  // Enough of HTTP to know where a request ends: the blank line, then
  // Content-Length bytes.
  static std::string ReadRequest(int connection) {
    std::string bytes;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    while (wanted == std::string::npos || bytes.size() < wanted) {
      const ssize_t n = read(connection, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
      const auto end = bytes.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos) {
        std::size_t bodyLength = 0;
        const auto field = bytes.find("\r\nContent-Length: ");
        if (field != std::string::npos && field < end) bodyLength = std::stoul(bytes.substr(field + 18));
        wanted = end + 4 + bodyLength;
      }
    }
    return bytes;
  }

  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

// Holds handlers of a stalling server until the test is over.
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

constexpr const char* kOkAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

struct WireCase {
  const char* name;
  const char* method;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string expected;  // "{host}" stands for 127.0.0.1:port
};

TEST(CurlTransport, PutsExactlyTheRequestOnTheWire) {
  const std::vector<WireCase> cases = {
      {"GET with the frame's headers",
       "GET",
       {{"Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,"},
        {"Accept-Charset", "UTF-8, *;q=0.8"},
        {"Authorization", "Basic Y2tfMTpjc18y"}},
       "",
       "GET /wp-json/wc/v3/products?per_page=100&page=1 HTTP/1.1\r\nHost: {host}\r\n"
       "Accept: application/json, text/plain; q=0.9, text/html;q=0.8,\r\nAccept-Charset: UTF-8, *;q=0.8\r\n"
       "Authorization: Basic Y2tfMTpjc18y\r\n\r\n"},
      {"GET without any header", "GET", {}, "", "GET /wp-json/wc/v3/products?per_page=100&page=1 HTTP/1.1\r\nHost: {host}\r\n\r\n"},
      {"POST keeps two Content-Type lines in order",
       "POST",
       {{"Content-Type", "application/json"}, {"Content-Type", "application%2Fjson%3B%20charset%3DUTF-8"}},
       "{\"name\":\"Rotwein\"}",
       "POST /wp-json/wc/v3/products?per_page=100&page=1 HTTP/1.1\r\nHost: {host}\r\nContent-Type: application/json\r\n"
       "Content-Type: application%2Fjson%3B%20charset%3DUTF-8\r\nContent-Length: 18\r\n\r\n{\"name\":\"Rotwein\"}"},
      {"PUT without Content-Type gets none",
       "PUT",
       {{"Authorization", "Basic eDp5"}},
       "a=b",
       "PUT /wp-json/wc/v3/products?per_page=100&page=1 HTTP/1.1\r\nHost: {host}\r\nAuthorization: Basic eDp5\r\n"
       "Content-Length: 3\r\n\r\na=b"},
      {"POST with an empty body", "POST", {}, "",
       "POST /wp-json/wc/v3/products?per_page=100&page=1 HTTP/1.1\r\nHost: {host}\r\nContent-Length: 0\r\n\r\n"},
      {"DELETE sends no body", "DELETE", {{"Accept", "*/*"}}, "",
       "DELETE /wp-json/wc/v3/products?per_page=100&page=1 HTTP/1.1\r\nHost: {host}\r\nAccept: */*\r\n\r\n"},
      {"User-Agent only when given, empty values kept",
       "GET",
       {{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
        {"X-Leer", ""}},
       "",
       "GET /wp-json/wc/v3/products?per_page=100&page=1 HTTP/1.1\r\nHost: {host}\r\n"
       "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
       "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\nX-Leer:\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(kOkAnswer);
    HttpRequest request;
    request.method = c.method;
    request.url = server.Url("/wp-json/wc/v3/products?per_page=100&page=1");
    request.headers = c.headers;
    request.body = c.body;
    const HttpResponse response = platform::MakeTransport()->Send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "ok");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string expected = c.expected;
    expected.replace(expected.find("{host}"), 6, "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(requests[0], expected);
  }
}

TEST(CurlTransport, RefusesHeaderTextThatWouldStartNewLines) {
  RawServer server(kOkAnswer);
  HttpRequest request;
  request.url = server.Url("/");
  for (const auto& header : std::vector<std::pair<std::string, std::string>>{
           {"X-A", "1\r\nX-Injected: 2"}, {"X-A\nX-B", "1"}, {"X:A", "1"}, {"", "1"}}) {
    request.headers = {header};
    try {
      platform::MakeTransport()->Send(request);
      ADD_FAILURE() << "sent";
    } catch (const TransportError& error) {
      EXPECT_EQ(error.kind(), platform::FailureKind::BadRequest);
    }
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST(CurlTransport, ReturnsStatusReasonTypeAndBodyOfTheAnswer) {
  struct Case {
    std::string answer;
    int status;
    std::string statusText;
    std::string contentType;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\n\r\nbusy", 503, "Service Unavailable", "", "busy"},
      {"HTTP/1.1 404 Not Found\r\ncontent-type: application/json; charset=UTF-8\r\nContent-Length: 2\r\n\r\n{}", 404,
       "Not Found", "application/json; charset=UTF-8", "{}"},
      {"HTTP/1.1 500 Interner Fehler\r\nConnection: close\r\n\r\nohne Laenge", 500, "Interner Fehler", "",
       "ohne Laenge"},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n\r\nx", 201,
       "Created", "text/plain", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    RawServer server(c.answer);
    HttpRequest request;
    request.url = server.Url("/");
    const HttpResponse response = platform::MakeTransport()->Send(request);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.statusText, c.statusText);
    EXPECT_EQ(response.contentType, c.contentType);
    EXPECT_EQ(response.body, c.body);
  }
}

// The caller decides where a redirected request goes (the request frame):
// the transport hands the redirect back with its headers.
TEST(CurlTransport, NeverFollowsARedirectAndHandsBackTheHeaders) {
  LocalServer local;
  std::mutex seenMutex;
  std::vector<std::string> seen;  // method, path and body of each request
  const auto moved = [&](int status) {
    return [&, status](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(seenMutex);
        seen.push_back(req.method + " " + req.path + " [" + req.body + "]");
      }
      res.set_header("X-WP-Total", "302");
      res.set_redirect("/neu", status);
    };
  };
  local.server.Get("/alt", moved(302));
  local.server.Post("/alt", moved(301));
  local.server.Put("/alt", moved(307));
  local.server.Delete("/alt", moved(308));
  local.Start();

  for (const std::string method : {"GET", "POST", "PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    seen.clear();
    HttpRequest request;
    request.method = method;
    request.url = local.Url("/alt");
    if (method == "POST" || method == "PUT") request.body = "k=v";
    request.acceptCookies = true;
    const HttpResponse response = platform::MakeTransport()->Send(request);
    EXPECT_EQ(response.status, method == "GET" ? 302 : method == "POST" ? 301 : method == "PUT" ? 307 : 308);
    EXPECT_EQ(response.Header("location"), "/neu");
    EXPECT_EQ(response.Header("X-WP-Total"), "302");
    EXPECT_EQ(response.Header("X-Nicht-Da"), "");
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(seen, std::vector<std::string>{method + " /alt [" + request.body + "]"});
  }
}

TEST(CurlTransport, GivesUpWhenNoBytesComeForTheReadTimeOut) {
  Gate gate;
  LocalServer local;
  local.server.Get("/still", [&](const httplib::Request&, httplib::Response&) { gate.Wait(); });
  local.server.Get("/stockt", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000, "application/octet-stream", [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("erste Bytes", 11);
      gate.Wait();
      return false;
    });
  });
  local.Start();
  for (const char* path : {"/still", "/stockt"}) {
    SCOPED_TRACE(path);
    HttpRequest request;
    request.url = local.Url(path);
    request.readTimeoutMs = 1000;
    try {
      platform::MakeTransport()->Send(request);
      ADD_FAILURE() << "no time-out";
    } catch (const TransportError& error) {
      EXPECT_EQ(error.kind(), platform::FailureKind::TimeOut);
    }
  }
  gate.Open();
}

TEST(CurlTransport, ReportsProgressAndCanBeAbandoned) {
  const std::string payload(1 << 20, 'x');
  Gate gate;
  LocalServer local;
  local.server.Get("/datei", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(payload, "application/octet-stream");
  });
  std::atomic<bool> clientGone{false};
  local.server.Get("/endlos", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [&](std::size_t, httplib::DataSink& sink) {
      const std::string chunk(4096, 'y');
      if (!sink.write(chunk.data(), chunk.size())) clientGone = true;
      return !clientGone;
    });
  });
  std::atomic<bool> stalling{false};
  local.server.Get("/still", [&](const httplib::Request&, httplib::Response&) {
    stalling = true;
    gate.Wait();
  });
  local.Start();

  std::vector<std::uint64_t> counts;
  HttpRequest request;
  request.url = local.Url("/datei");
  request.onProgress = [&](std::uint64_t received) {
    counts.push_back(received);
    return true;
  };
  const HttpResponse response = platform::MakeTransport()->Send(request);
  EXPECT_EQ(response.body, payload);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), payload.size());
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));

  // Abandoned while bytes flow, and while none come at all (long before the
  // read time-out would strike).
  for (const char* path : {"/endlos", "/still"}) {
    SCOPED_TRACE(path);
    request.url = local.Url(path);
    request.readTimeoutMs = 600000;
    const bool waitForBytes = std::string(path) == "/endlos";
    request.onProgress = [&](std::uint64_t received) {
      return waitForBytes ? received < 100000 : !stalling.load();
    };
    try {
      platform::MakeTransport()->Send(request);
      ADD_FAILURE() << "not abandoned";
    } catch (const TransportError& error) {
      EXPECT_EQ(error.kind(), platform::FailureKind::Cancelled);
    }
  }
  gate.Open();
}

// A bound on the body: an answer of exactly that many bytes comes whole;
// one byte more, declared or only counted, or one without end, is given up.
TEST(CurlTransport, GivesUpAnAnswerBeyondTheBound) {
  constexpr std::size_t kBound = 300000;
  LocalServer local;
  const std::string exact(kBound, 'a');
  local.server.Get("/genau", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(exact, "application/json");
  });
  local.server.Get("/laenge", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(exact + "b", "application/json");
  });
  std::atomic<bool> clientGone{false};
  local.server.Get("/endlos", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/json", [&](std::size_t, httplib::DataSink& sink) {
      const std::string chunk(4096, 'y');
      if (!sink.write(chunk.data(), chunk.size())) clientGone = true;
      return !clientGone;
    });
  });
  local.Start();

  HttpRequest request;
  request.maxBodyBytes = kBound;
  request.url = local.Url("/genau");
  EXPECT_EQ(platform::MakeTransport()->Send(request).body.size(), kBound);
  for (const char* path : {"/laenge", "/endlos"}) {
    SCOPED_TRACE(path);
    request.url = local.Url(path);
    std::uint64_t received = 0;
    request.onProgress = [&](std::uint64_t count) {
      received = count;
      return true;
    };
    EXPECT_THROW(platform::MakeTransport()->Send(request), platform::BodyTooLarge);
    EXPECT_LE(received, kBound);
  }
}

TEST(CurlTransport, HandsTheBodyToASinkAsItArrivesWithTheHeadOfItsAnswer) {
  std::string payload(3 << 20, 'x');
  for (std::size_t i = 0; i < payload.size(); i += 4093) payload[i] = static_cast<char>('a' + i % 26);
  LocalServer local;
  local.server.Get("/datei", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(payload, "application/octet-stream");
  });
  local.server.Get("/fehlt", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nicht da", "text/plain");
  });
  local.Start();

  const struct {
    const char* path;
    int status;
    std::int64_t declared;
    std::string bytes;
  } cases[] = {
      {"/datei", 200, static_cast<std::int64_t>(payload.size()), payload},
      {"/fehlt", 404, 8, "nicht da"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string sunk;
    std::size_t pieces = 0;
    HttpRequest request;
    request.url = local.Url(c.path);
    request.onBody = [&](const HttpResponse& head, std::string_view bytes) {
      EXPECT_EQ(head.status, c.status);
      EXPECT_EQ(head.declaredLength, c.declared);
      EXPECT_TRUE(head.body.empty());
      sunk.append(bytes);
      ++pieces;
      return true;
    };
    const HttpResponse response = platform::MakeTransport()->Send(request);
    EXPECT_EQ(response.status, c.status);
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(sunk, c.bytes);
    if (c.status == 200) {
      EXPECT_GT(pieces, 1u);
    }
  }

  // A sink that refuses ends the exchange.
  HttpRequest request;
  request.url = local.Url("/datei");
  request.onBody = [](const HttpResponse&, std::string_view) { return false; };
  try {
    platform::MakeTransport()->Send(request);
    ADD_FAILURE() << "not abandoned";
  } catch (const TransportError& error) {
    EXPECT_EQ(error.kind(), platform::FailureKind::Cancelled);
  }
}

TEST(CurlTransport, FailsWithTheCauseWhenNobodyListens) {
  int port = 0;
  {
    RawServer gone(kOkAnswer);
    port = gone.port();
  }
  HttpRequest request;
  request.url = "http://kunde:geheim@127.0.0.1:" + std::to_string(port) + "/";
  try {
    platform::MakeTransport()->Send(request);
    ADD_FAILURE() << "no error";
  } catch (const TransportError& error) {
    EXPECT_THAT(error.what(), testing::Not(HasSubstr("geheim")));
    EXPECT_EQ(error.kind(), platform::FailureKind::Connection);
  }
}

}  // namespace
