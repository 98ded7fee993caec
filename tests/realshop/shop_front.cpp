#include "shop_front.h"

#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace realshop {
namespace {

struct Passed {
  long status = 502;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

std::size_t CollectHeader(char* data, std::size_t size, std::size_t count, void* target) {
  std::string line(data, size * count);
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos && !line.starts_with("HTTP/")) {
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t\r\n") + 1);
    static_cast<Passed*>(target)->headers.emplace_back(line.substr(0, colon), value);
  }
  return size * count;
}

bool SameName(const std::string& a, const char* b) {
  return a.size() == std::char_traits<char>::length(b) &&
         std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Lines the front's own connection decides, or httplib's own notes.
bool OwnLine(const std::string& name) {
  for (const char* own : {"Host", "Content-Length", "Connection", "Expect", "Transfer-Encoding", "Keep-Alive",
                          "Date", "REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) {
    if (SameName(name, own)) return true;
  }
  return false;
}

Passed PassOn(const std::string& shopUrl, const httplib::Request& request, bool dropAuthorization) {
  Passed passed;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return passed;
  curl_slist* lines = nullptr;
  for (const auto& [name, value] : request.headers) {
    if (OwnLine(name) || (dropAuthorization && SameName(name, "Authorization"))) continue;
    lines = curl_slist_append(lines, (name + ": " + value).c_str());
  }
  lines = curl_slist_append(lines, "Expect:");
  if (!request.has_header("Accept")) lines = curl_slist_append(lines, "Accept:");
  if (!request.has_header("Content-Type")) lines = curl_slist_append(lines, "Content-Type:");
  const std::string address = shopUrl + request.target;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &passed.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &passed);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &passed.status);
  curl_slist_free_all(lines);
  curl_easy_cleanup(curl);
  return passed;
}

}  // namespace

struct ShopFront::Impl {
  std::string shopUrl;
  httplib::Server server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  int redirectStatus = 0;
  bool redirectToOtherHost = false;
  bool dropAuthorization = false;
  std::function<void(const std::string&, const std::string&, const std::string&)> afterAnswer;
  std::vector<std::string> log;

  void Handle(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(mutex);
    const int redirect = redirectStatus;
    const bool otherHost = redirectToOtherHost;
    const bool drop = dropAuthorization;
    const auto hook = afterAnswer;
    lock.unlock();

    if (redirect != 0 && request.target.starts_with("/alt/")) {
      const std::string host = otherHost ? "http://localhost:" : "http://127.0.0.1:";
      response.status = redirect;
      response.set_header("Location", host + std::to_string(port) + request.target.substr(4));
      Note(request, redirect);
      return;
    }
    Passed passed = PassOn(shopUrl, request, drop);
    if (hook) hook(request.method, request.target, passed.body);
    response.status = static_cast<int>(passed.status);
    std::string contentType = "application/json; charset=UTF-8";
    for (const auto& [name, value] : passed.headers) {
      if (SameName(name, "Content-Type")) {
        contentType = value;
      } else if (!OwnLine(name)) {
        response.set_header(name, value);
      }
    }
    response.set_content(std::move(passed.body), contentType);
    Note(request, response.status);
  }

  void Note(const httplib::Request& request, int status) {
    std::lock_guard lock(mutex);
    log.push_back(request.method + " " + request.target + " -> " + std::to_string(status));
  }
};

ShopFront::ShopFront(std::string shopUrl) : impl_(std::make_unique<Impl>()) {
  impl_->shopUrl = std::move(shopUrl);
  const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
    impl_->Handle(request, response);
  };
  impl_->server.Get(".*", handle);
  impl_->server.Post(".*", handle);
  impl_->server.Put(".*", handle);
  impl_->server.Patch(".*", handle);
  impl_->server.Delete(".*", handle);
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("the front finds no port");
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ShopFront::~ShopFront() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string ShopFront::Url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
std::string ShopFront::OtherHost() const { return "http://localhost:" + std::to_string(impl_->port); }

void ShopFront::RedirectMoved(int status, bool toOtherHost) {
  std::lock_guard lock(impl_->mutex);
  impl_->redirectStatus = status;
  impl_->redirectToOtherHost = toOtherHost;
}

void ShopFront::DropAuthorization(bool drop) {
  std::lock_guard lock(impl_->mutex);
  impl_->dropAuthorization = drop;
}

void ShopFront::AfterAnswer(
    std::function<void(const std::string& method, const std::string& target, const std::string& body)> hook) {
  std::lock_guard lock(impl_->mutex);
  impl_->afterAnswer = std::move(hook);
}

std::vector<std::string> ShopFront::Log() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

}  // namespace realshop
