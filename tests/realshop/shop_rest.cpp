#include "shop_rest.h"

#include <curl/curl.h>

#include <cstdlib>
#include <stdexcept>

namespace realshop {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

Answer Exchange(const std::string& method, const std::string& address, const std::string& credentials,
                const std::string& body, const std::vector<std::string>& headers) {
  Answer answer;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) throw std::runtime_error("curl_easy_init failed");
  curl_slist* lines = nullptr;
  for (const auto& header : headers) lines = curl_slist_append(lines, header.c_str());
  lines = curl_slist_append(lines, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (!credentials.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl, CURLOPT_USERPWD, credentials.c_str());
  }
  if (method != "GET" && method != "DELETE") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) answer.error = curl_easy_strerror(code);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_slist_free_all(lines);
  curl_easy_cleanup(curl);
  return answer;
}

}  // namespace

std::optional<ShopAccess> ShopAccess::FromEnvironment(std::string* missing) {
  ShopAccess shop{Variable("REALSHOP_URL"),  Variable("REALSHOP_CK"),          Variable("REALSHOP_CS"),
                  Variable("REALSHOP_USER"), Variable("REALSHOP_APP_PASSWORD"), Variable("REALSHOP_REQUEST_LOG")};
  while (shop.url.ends_with("/")) shop.url.pop_back();
  std::string absent;
  const std::pair<const char*, const std::string*> needed[] = {{"REALSHOP_URL", &shop.url},
                                                               {"REALSHOP_CK", &shop.consumerKey},
                                                               {"REALSHOP_CS", &shop.consumerSecret},
                                                               {"REALSHOP_USER", &shop.wpUser},
                                                               {"REALSHOP_APP_PASSWORD", &shop.appPassword}};
  for (const auto& [name, value] : needed) {
    if (value->empty()) absent += (absent.empty() ? "" : " ") + std::string(name);
  }
  if (missing != nullptr) *missing = absent;
  if (!absent.empty()) return std::nullopt;
  return shop;
}

Answer Rest::Send(const std::string& method, const std::string& path, const std::string& body,
                  const std::vector<std::string>& headers) const {
  return Exchange(method, base_ + path, user_ + ":" + password_, body, headers);
}

Answer Rest::Upload(const std::string& path, const std::string& fileName, const std::string& bytes,
                    const std::string& contentType) const {
  return Send("POST", path, bytes,
              {"Content-Type: " + contentType, "Content-Disposition: attachment; filename=\"" + fileName + "\""});
}

std::vector<Json> Rest::All(const std::string& path, const std::string& query) const {
  std::vector<Json> items;
  for (int page = 1;; ++page) {
    const Answer answer = Get(path + "?per_page=100&page=" + std::to_string(page) + "&orderby=id&order=asc" +
                              (query.empty() ? "" : "&" + query));
    const Json list = answer.json();
    if (!answer.ok() || !list.is_array()) {
      throw std::runtime_error("GET " + path + " page " + std::to_string(page) + ": " +
                               std::to_string(answer.status) + " " + answer.body.substr(0, 300) + answer.error);
    }
    for (const auto& item : list) items.push_back(item);
    if (list.size() < 100) return items;
  }
}

Answer Fetch(const std::string& address) { return Exchange("GET", address, "", "", {}); }

}  // namespace realshop
