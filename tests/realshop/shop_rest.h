// Direct access to a real shop's REST interface for the real-shop suite:
// setting the shop up before a job and looking at it afterwards, never what
// brixolt itself does.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace realshop {

using Json = nlohmann::json;

// The shop under test, from the environment (see tests/realshop/README.md).
struct ShopAccess {
  std::string url;          // http://127.0.0.1:8089, without a final "/"
  std::string consumerKey, consumerSecret;
  std::string wpUser, appPassword;
  std::string requestLog;   // optional: the web server's log, one line per request

  std::string WcBase() const { return url + "/wp-json/wc/v3"; }
  std::string WpBase() const { return url + "/wp-json/wp/v2"; }

  // nullopt when a variable is missing; `missing` then names them.
  static std::optional<ShopAccess> FromEnvironment(std::string* missing = nullptr);
};

struct Answer {
  long status = 0;
  std::string body;
  std::string error;  // libcurl's text when no answer came
  Json json() const { return Json::parse(body, nullptr, false); }
  bool ok() const { return status >= 200 && status < 300; }
};

class Rest {
 public:
  Rest(std::string base, std::string user, std::string password)
      : base_(std::move(base)), user_(std::move(user)), password_(std::move(password)) {}

  Answer Get(const std::string& path) const { return Send("GET", path, "", {}); }
  Answer Post(const std::string& path, const Json& body) const { return SendJson("POST", path, body); }
  Answer Put(const std::string& path, const Json& body) const { return SendJson("PUT", path, body); }
  Answer Delete(const std::string& path) const { return Send("DELETE", path, "", {}); }
  // A media upload as WordPress takes it: the file's bytes as the body.
  Answer Upload(const std::string& path, const std::string& fileName, const std::string& bytes,
                const std::string& contentType) const;

  // Every item of a list, page by page in a stable order. `query` is added
  // to each page's query.
  std::vector<Json> All(const std::string& path, const std::string& query = "") const;

 private:
  Answer SendJson(const std::string& method, const std::string& path, const Json& body) const {
    return Send(method, path, body.dump(), {"Content-Type: application/json"});
  }
  Answer Send(const std::string& method, const std::string& path, const std::string& body,
              const std::vector<std::string>& headers) const;

  std::string base_, user_, password_;
};

// Fetches an address without credentials (a picture the shop serves).
Answer Fetch(const std::string& address);

}  // namespace realshop
