/*
 * Keeps routes in the order they are added and sends each request to the first one whose pattern
 * matches the whole route and whose method list holds the request method. A matching pattern with
 * the wrong method keeps the search going, and when nothing fits the answer is a 404
 * rest_no_route. Once a route is chosen, its captured groups become request.parts, a bad JSON body
 * is reported, the declared rules are checked, and only then does the handler run. Also holds the
 * link builder, the 401 refusal for each action, and BuildShopRouter, which registers every
 * resource's routes.
 */
#include "testshop/router.h"

#include "testshop/wp_text.h"

namespace testshop {

// Splits on commas without trimming, so "POST,PUT,PATCH" gives three methods, while "POST, PUT"
// would store " PUT" with its blank.
void Router::Add(const std::string& methods, const std::string& pattern, std::vector<ParamRule> rules,
                 Handler handler) {
  Route route;
  std::size_t start = 0;
  while (start <= methods.size()) {
    std::size_t comma = methods.find(',', start);
    if (comma == std::string::npos) comma = methods.size();
    route.methods.push_back(methods.substr(start, comma - start));
    start = comma + 1;
  }
  // regex_match requires the pattern to cover the whole route, and case is ignored.
  route.pattern = std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
  route.rules = std::move(rules);
  route.handler = std::move(handler);
  routes_.push_back(std::move(route));
}

RestResponse Router::Dispatch(RestRequest& request, ShopContext& context) const {
  for (const auto& route : routes_) {
    std::smatch match;
    // The first registered route that fits wins, so the order of Add calls decides between
    // overlapping patterns.
    if (!std::regex_match(request.route, match, route.pattern)) continue;
    bool allowed = false;
    for (const auto& method : route.methods) allowed = allowed || method == request.method;
    if (!allowed) continue;
    // parts[0] is the first capture, so ".../categories/7" gives "7".
    request.parts.clear();
    for (std::size_t i = 1; i < match.size(); ++i) request.parts.push_back(match[i].str());
    // A bad JSON body is reported only after a route has matched, so on an unknown route it still
    // yields 404.
    if (request.jsonError != 0) {
      return RestError(400, "rest_invalid_json", "Invalid JSON body passed.",
                       Json{{"status", 400},
                            {"json_error_code", request.jsonError},
                            {"json_error_message", request.jsonErrorMessage}});
    }
    // Rule errors come before the handler and its authentication check, so an anonymous request
    // with a bad parameter gets 400, not 401.
    if (auto problem = CheckParams(request, route.rules)) return *problem;
    return route.handler(request, context);
  }
  return RestError(404, "rest_no_route",
                   "Es wurde keine Route gefunden, die mit der URL und der Request-Methode \xC3\xBC"
                   "bereinstimmt.");
}

// Each rel maps to an array holding a single href object; a repeated rel replaces the earlier one.
Json Links(std::initializer_list<std::pair<const char*, std::string>> links) {
  Json out = Json::object();
  for (const auto& [rel, href] : links) out[rel] = Json::array({Json{{"href", href}}});
  return out;
}

// Every refusal carries status 401. The return after the switch is reached only for a value
// outside the enum.
RestResponse WcCannot(WcAction action) {
  switch (action) {
    case WcAction::List:
      return RestError(401, "woocommerce_rest_cannot_view",
                       "Entschuldigung, es k\xC3\xB6nnen keine Ressourcen aufgelistet werden.");
    case WcAction::View:
      return RestError(401, "woocommerce_rest_cannot_view", "Entschuldigung, du kannst diese Ressource nicht ansehen.");
    case WcAction::Create:
      return RestError(401, "woocommerce_rest_cannot_create",
                       "Entschuldigung, du hast nicht die Berechtigung, Ressourcen zu erstellen.");
    case WcAction::Edit:
      return RestError(401, "woocommerce_rest_cannot_edit",
                       "Entschuldigung, du hast nicht die Berechtigung diese Ressource zu bearbeiten.");
    case WcAction::Delete:
      return RestError(401, "woocommerce_rest_cannot_delete",
                       "Entschuldigung, du hast nicht die Berechtigung diese Ressource zu l\xC3\xB6schen.");
  }
  return RestError(401, "woocommerce_rest_cannot_view", "");
}

RestResponse WpCannot(WpAction action) {
  switch (action) {
    case WpAction::Create:
      return RestError(401, "rest_cannot_create",
                       "Bedaure, du hast keine Berechtigung, um Beitr\xC3\xA4ge als dieser Benutzer zu erstellen.");
    case WpAction::Edit:
      return RestError(401, "rest_cannot_edit", "Bedaure, du hast keine Berechtigung, um diesen Beitrag zu editieren.");
    case WpAction::Delete:
      return RestError(401, "rest_cannot_delete", "Bedaure, du hast keine Berechtigung, um diesen Beitrag zu l\xC3\xB6schen.");
  }
  return RestError(401, "rest_cannot_edit", "");
}

// Order of registration sets precedence across resources as well as within one.
Router BuildShopRouter() {
  Router router;
  AddOrderRoutes(router);
  AddCategoryRoutes(router);
  AddProductRoutes(router);
  AddSettingRoutes(router);
  AddPageRoutes(router);
  AddMediaRoutes(router);
  return router;
}

}  // namespace testshop
