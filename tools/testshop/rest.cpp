/*
 * Implements the pieces every route shares: parameter reads with PHP-like casts, error objects,
 * declared-rule checks and paging. CheckParams works in two passes. The first collects every
 * required rule whose parameter is absent and fails with one rest_missing_callback_param error.
 * Only when nothing is missing does the second run CheckOne on each present parameter, gathering
 * all failures into one rest_invalid_param error keyed by name. IntegerValue is the common integer
 * reader for rule checks, ReadPaging and the route handlers. AddTotals turns a total count into
 * the X-WP paging headers.
 */
#include "testshop/rest.h"

#include "testshop/testshop.h"
#include "testshop/wp_text.h"

#include <cctype>

#include <cmath>
#include <cstdlib>

namespace testshop {

// A null result means the parameter is absent, which is not the same as present with a JSON null.
// The pointer points into params and is valid only while params is unchanged.
const Json* RestRequest::Param(const std::string& name) const {
  const auto it = params.find(name);
  return it == params.end() ? nullptr : &*it;
}

// Booleans become "1" or "" and numbers their JSON text, so 3 gives "3". Arrays and objects give
// "".
std::string RestRequest::Text(const std::string& name) const {
  const Json* value = Param(name);
  if (value == nullptr || value->is_null()) return {};
  if (value->is_string()) return value->get<std::string>();
  if (value->is_boolean()) return value->get<bool>() ? "1" : "";
  if (value->is_number()) return value->dump();
  return {};
}

// A string is false only when it is empty, "false" or "0" in any case, so "no" reads as true.
// Arrays and objects also count as true.
bool RestRequest::Flag(const std::string& name) const {
  const Json* value = Param(name);
  if (value == nullptr || value->is_null()) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const std::string text = ToLowerAscii(value->get<std::string>());
    return !(text.empty() || text == "false" || text == "0");
  }
  return true;
}

RestResponse RestError(int status, const std::string& code, const std::string& message) {
  return RestError(status, code, message, Json{{"status", status}});
}

RestResponse RestError(int status, const std::string& code, const std::string& message, Json data) {
  RestResponse response;
  response.status = status;
  response.body = Json::object();
  response.body["code"] = code;
  response.body["message"] = message;
  response.body["data"] = std::move(data);
  return response;
}

std::string ShopContext::Local(EpochSeconds t) const { return IsoTime(t, options.utcOffsetMinutes); }
std::string ShopContext::Gmt(EpochSeconds t) const { return IsoTime(t, 0); }

// Accepts integers, floats with no fraction (2.0 gives 2) and numeric text with blanks around it
// (" 12 " gives 12). Exponent text passes too: "1e2" gives 100.
std::optional<long long> IntegerValue(const Json& value) {
  if (value.is_number_integer()) return value.get<long long>();
  double number = 0;
  if (value.is_number_float()) {
    number = value.get<double>();
  } else if (value.is_string()) {
    const std::string text = Trim(value.get<std::string>(), " \t\n\r\v\f");
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    // strtod must consume the whole trimmed text, so "12abc" gives nullopt.
    if (end != text.c_str() + text.size()) return std::nullopt;
    for (char c : text) {
      // strtod also reads hex and "inf"; is_numeric() does not.
      if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
        return std::nullopt;
      }
    }
  } else {
    return std::nullopt;
  }
  // Rejects NaN, infinities and fractions, so "2.5" gives nullopt.
  if (!std::isfinite(number) || std::round(number) != number) return std::nullopt;
  return static_cast<long long>(number);
}

namespace {

// The name appears only in the rest_invalid_type message.
const char* TypeName(ParamRule::Type type) {
  switch (type) {
    case ParamRule::Type::String: return "string";
    case ParamRule::Type::Integer: return "integer";
    case ParamRule::Type::Boolean: return "boolean";
    case ParamRule::Type::Array: return "array";
    case ParamRule::Type::Object: return "object";
  }
  return "string";
}

// Stricter than Flag: the integer 2 or the text "yes" fail here, though Flag would read both as
// true.
bool IsBoolean(const Json& value) {
  if (value.is_boolean()) return true;
  if (value.is_number_integer()) return value.get<long long>() == 0 || value.get<long long>() == 1;
  if (value.is_string()) {
    const std::string text = ToLowerAscii(value.get<std::string>());
    return text == "true" || text == "false" || text == "0" || text == "1";
  }
  return false;
}

struct Problem {
  std::string code;
  std::string message;
  Json data;
};

// Null passes only when the rule is nullable; otherwise it fails the type check of every type. The
// type is checked first, then the bounds, then the choices, and the first failure is the one
// reported.
std::optional<Problem> CheckOne(const ParamRule& rule, const Json& value) {
  const std::string& name = rule.name;
  if (value.is_null() && rule.nullable) return std::nullopt;
  const auto typeError = [&] {
    return Problem{"rest_invalid_type", name + " ist nicht vom Typ " + TypeName(rule.type) + ".", Json{{"param", name}}};
  };
  switch (rule.type) {
    case ParamRule::Type::String:
      if (!value.is_string()) return typeError();
      break;
    case ParamRule::Type::Boolean:
      if (!IsBoolean(value)) return typeError();
      break;
    case ParamRule::Type::Array:
      if (!value.is_array()) return typeError();
      break;
    case ParamRule::Type::Object:
      // Besides objects, an array or the empty string is accepted as an object.
      if (!(value.is_object() || value.is_array() || (value.is_string() && value.get<std::string>().empty()))) {
        return typeError();
      }
      break;
    case ParamRule::Type::Integer: {
      const auto number = IntegerValue(value);
      if (!number) return typeError();
      // Bounds apply only when a minimum is set. With both set the message gives the range, so
      // per_page 0 against 1..100 fails here. With a minimum alone it gives the lower bound.
      if (rule.minimum && rule.maximum && (*number < *rule.minimum || *number > *rule.maximum)) {
        return Problem{"rest_out_of_bounds",
                       name + " muss zwischen " + std::to_string(*rule.minimum) + " (inklusive) und " +
                           std::to_string(*rule.maximum) + " (inklusive) liegen",
                       nullptr};
      }
      if (rule.minimum && !rule.maximum && *number < *rule.minimum) {
        return Problem{"rest_out_of_bounds",
                       name + " muss größer oder gleich " + std::to_string(*rule.minimum) + " sein", nullptr};
      }
      break;
    }
  }
  if (!rule.choices.empty()) {
    std::vector<std::string> given;
    // Values that are not strings are compared by their JSON text, so the integer 3 matches the
    // choice "3".
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    // Each piece is trimmed and empty pieces are kept: "a, b,,c" gives "a", "b", "", "c", and a
    // trailing comma adds one more empty item.
    if (rule.commaList) {
      std::size_t start = 0;
      while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        given.push_back(Trim(text.substr(start, comma - start)));
        start = comma + 1;
      }
    } else {
      given.push_back(text);
    }
    for (const auto& item : given) {
      bool known = false;
      for (const auto& choice : rule.choices) known = known || item == choice;
      if (!known) {
        std::string list;
        for (std::size_t i = 0; i < rule.choices.size(); ++i) {
          // Joins the choices as "a, b und c"; a single choice appears alone.
          list += (i == 0 ? "" : i + 1 == rule.choices.size() ? " und " : ", ") + rule.choices[i];
        }
        // The index comes from the item's position in given, so a bad second item is reported as
        // name[1].
        const std::string shown = rule.commaList ? name + "[" + std::to_string(&item - &given[0]) + "]" : name;
        return Problem{"rest_not_in_enum", shown + " ist nicht eines von " + list + ".", nullptr};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<RestResponse> CheckParams(const RestRequest& request, const std::vector<ParamRule>& rules) {
  Json missing = Json::array();
  for (const auto& rule : rules) {
    // A parameter present with a null value counts as given here.
    if (rule.required && request.Param(rule.name) == nullptr) missing.push_back(rule.name);
  }
  if (!missing.empty()) {
    std::string names;
    for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name.get<std::string>();
    return RestError(400, "rest_missing_callback_param", "Fehlende(r) Parameter: " + names,
                     Json{{"status", 400}, {"params", missing}});
  }
  Json params = Json::object();
  Json details = Json::object();
  std::string names;
  for (const auto& rule : rules) {
    const Json* value = request.Param(rule.name);
    // Optional parameters that are absent are not checked.
    if (value == nullptr) continue;
    if (auto problem = CheckOne(rule, *value)) {
      names += (names.empty() ? "" : ", ") + rule.name;
      // params maps each bad name to its message; details adds the code and data of that one
      // failure.
      params[rule.name] = problem->message;
      details[rule.name] = Json{{"code", problem->code}, {"message", problem->message}, {"data", problem->data}};
    }
  }
  if (names.empty()) return std::nullopt;
  return RestError(400, "rest_invalid_param", "Ungültige(r) Parameter: " + names,
                   Json{{"status", 400}, {"params", params}, {"details", details}});
}

std::vector<ParamRule> PagingRules() {
  ParamRule page = Rule("page", ParamRule::Type::Integer);
  page.minimum = 1;
  ParamRule perPage = Rule("per_page", ParamRule::Type::Integer);
  perPage.minimum = 1;
  perPage.maximum = 100;
  return {page, perPage};
}

// Relies on PagingRules having run. A value that is not an integer falls back to 1 or to the
// default, and nothing here clamps the result.
Paging ReadPaging(const RestRequest& request, long long defaultPerPage) {
  Paging paging;
  paging.perPage = defaultPerPage;
  if (const Json* page = request.Param("page")) paging.page = IntegerValue(*page).value_or(1);
  if (const Json* perPage = request.Param("per_page")) paging.perPage = IntegerValue(*perPage).value_or(defaultPerPage);
  return paging;
}

void AddTotals(RestResponse& response, std::size_t total, long long perPage) {
  // Rounds up: 25 items at 10 per page give (25 + 9) / 10 = 3 pages, and 0 items give 0 pages.
  const auto pages = perPage > 0 ? (static_cast<long long>(total) + perPage - 1) / perPage : 0;
  response.headers.emplace_back("X-WP-Total", std::to_string(total));
  response.headers.emplace_back("X-WP-TotalPages", std::to_string(pages));
}

}  // namespace testshop
