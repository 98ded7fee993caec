#include "testshop/list_order.h"

namespace testshop {

std::vector<ParamRule> WithListOrderRules(std::vector<ParamRule> rules, std::vector<std::string> orderbyChoices) {
  ParamRule order = Rule("order", ParamRule::Type::String);
  order.choices = {"asc", "desc"};
  rules.push_back(order);
  ParamRule orderby = Rule("orderby", ParamRule::Type::String);
  orderby.choices = std::move(orderbyChoices);
  rules.push_back(orderby);
  return rules;
}

ListOrder ReadListOrder(const RestRequest& request) {
  ListOrder order;
  order.byId = request.Text("orderby") == "id";
  order.ascending = request.Text("order") == "asc";
  return order;
}

bool TiesAscending(const ListOrder& order, ShopContext& context) {
  if (!context.options.unstableDateOrder) return order.ascending;
  return context.state.dateListRequests++ % 2 == 1;
}

}  // namespace testshop
