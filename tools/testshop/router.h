// The REST routes of the shop and what they share: route matching in the
// order of the REST server, links, and the refusals for anonymous visitors.
#pragma once

#include "testshop/rest.h"

#include <functional>
#include <initializer_list>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace testshop {

using Handler = std::function<RestResponse(const RestRequest&, ShopContext&)>;

class Router {
 public:
  // `methods` is a list such as "GET" or "POST,PUT,PATCH"; `pattern` a
  // regular expression for the whole route, matched without regard to case.
  void Add(const std::string& methods, const std::string& pattern, std::vector<ParamRule> rules, Handler handler);

  // Route, then JSON body, then declared parameters, then the handler.
  RestResponse Dispatch(RestRequest& request, ShopContext& context) const;

 private:
  struct Route {
    std::vector<std::string> methods;
    std::regex pattern;
    std::vector<ParamRule> rules;
    Handler handler;
  };
  std::vector<Route> routes_;
};

Router BuildShopRouter();

void AddOrderRoutes(Router& router);
void AddCategoryRoutes(Router& router);
void AddProductRoutes(Router& router);
void AddSettingRoutes(Router& router);
void AddPageRoutes(Router& router);
void AddMediaRoutes(Router& router);

// {"self":[{"href":...}],"collection":[{"href":...}]} and the like.
Json Links(std::initializer_list<std::pair<const char*, std::string>> links);

// The refusals a WooCommerce route gives an anonymous visitor.
enum class WcAction { List, View, Create, Edit, Delete };
RestResponse WcCannot(WcAction action);

// The same for the WordPress routes.
enum class WpAction { Create, Edit, Delete };
RestResponse WpCannot(WpAction action);

}  // namespace testshop
