// One REST exchange inside the shop: the request as the REST server sees it,
// the answer, the error objects and the checks every route shares.
#pragma once

#include "testshop/php_json.h"
#include "testshop/shop_time.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testshop {

struct ShopState;
struct Options;

struct RestRequest {
  std::string method;                  // GET, POST, PUT, PATCH, DELETE
  std::string route;                   // below /wp-json, without a trailing "/"
  std::vector<std::string> parts;      // the route's captured parts (ids)
  Json params = Json::object();        // JSON body over form body over query
  std::string body;                    // raw bytes
  std::string contentType;             // all Content-Type lines, joined by ", "
  std::vector<std::string> contentDisposition;
  bool authenticated = false;
  int jsonError = 0;                   // json_last_error() of a JSON body
  std::string jsonErrorMessage;

  const Json* Param(const std::string& name) const;
  // The parameter as PHP's string cast gives it ("" when absent).
  std::string Text(const std::string& name) const;
  bool Flag(const std::string& name) const;  // rest_sanitize_boolean
};

struct RestResponse {
  int status = 200;
  Json body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The error object of the REST server. Without data it carries {"status":N}.
RestResponse RestError(int status, const std::string& code, const std::string& message);
RestResponse RestError(int status, const std::string& code, const std::string& message, Json data);

// What a handler needs besides its request.
struct ShopContext {
  ShopState& state;
  const Options& options;
  std::string site;                    // http://127.0.0.1:PORT
  EpochSeconds now;
  std::unique_lock<std::mutex>& lock;  // held; a handler may let go while it waits on the network

  std::string Local(EpochSeconds t) const;  // local time text
  std::string Gmt(EpochSeconds t) const;
  std::string WcUrl(const std::string& path) const { return site + "/wp-json/wc/v3" + path; }
  std::string WpUrl(const std::string& path) const { return site + "/wp-json/wp/v2" + path; }
};

// Declared parameters: checked before the route's own code runs.
struct ParamRule {
  enum class Type { String, Integer, Boolean, Array, Object };
  std::string name;
  Type type = Type::String;
  std::vector<std::string> choices;    // enum
  std::optional<long long> minimum, maximum;
  bool required = false;
  bool nullable = false;
  bool commaList = false;              // each element of a comma list must be a choice
};
inline ParamRule Rule(std::string name, ParamRule::Type type) {
  ParamRule rule;
  rule.name = std::move(name);
  rule.type = type;
  return rule;
}
std::optional<RestResponse> CheckParams(const RestRequest& request, const std::vector<ParamRule>& rules);

// rest_is_integer(): an integral number or numeric text.
std::optional<long long> IntegerValue(const Json& value);

// The page and page size of a list request (already checked).
struct Paging {
  long long page = 1;
  long long perPage = 10;
};
Paging ReadPaging(const RestRequest& request, long long defaultPerPage);
std::vector<ParamRule> PagingRules();
void AddTotals(RestResponse& response, std::size_t total, long long perPage);

}  // namespace testshop
