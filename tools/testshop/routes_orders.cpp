// /wc/v3/orders: list with a status filter, read, create, update, delete.
#include "testshop/resources.h"
#include "testshop/router.h"
#include "testshop/testshop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace testshop {
namespace {

const std::vector<std::string> kStatuses = {"pending", "processing", "on-hold", "completed", "cancelled",
                                            "refunded", "failed", "checkout-draft", "trash"};

Json AddressDefaults(bool billing) {
  Json address = Json::object();
  for (const char* member : {"first_name", "last_name", "company", "address_1", "address_2", "city", "state",
                             "postcode", "country"}) {
    address[member] = "";
  }
  if (billing) address["email"] = "";
  address["phone"] = "";
  return address;
}

// Members of `seed` fill the default object; members it lacks keep the default.
Json Overlay(Json defaults, const Json& seed) {
  if (!seed.is_object()) return defaults;
  for (auto it = seed.begin(); it != seed.end(); ++it) {
    if (defaults.contains(it.key())) defaults[it.key()] = it.value();
  }
  return defaults;
}

Json CompleteLineItem(const Json& seed) {
  Json item = Json::object();
  item["id"] = 0;
  item["name"] = "";
  item["product_id"] = 0;
  item["variation_id"] = 0;
  item["quantity"] = 1;
  item["tax_class"] = "";
  item["subtotal"] = "0.00";
  item["subtotal_tax"] = "0.00";
  item["total"] = "0.00";
  item["total_tax"] = "0.00";
  item["taxes"] = Json::array();
  item["meta_data"] = Json::array();
  item["sku"] = "";
  item["price"] = 0;
  item["image"] = Json{{"id", ""}, {"src", ""}};
  item["parent_name"] = nullptr;
  return Overlay(item, seed);
}

Json CompleteShippingLine(const Json& seed) {
  Json line = Json::object();
  line["id"] = 0;
  line["method_title"] = "";
  line["method_id"] = "";
  line["instance_id"] = "";
  line["total"] = "0.00";
  line["total_tax"] = "0.00";
  line["taxes"] = Json::array();
  line["meta_data"] = Json::array();
  return Overlay(line, seed);
}

std::string OrderKey(long long id) {
  static const char kLetters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
  std::string key = "wc_order_";
  unsigned long long x = static_cast<unsigned long long>(id) * 0x9E3779B97F4A7C15ull + 0x1234567ull;
  for (int i = 0; i < 13; ++i) {
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    key += kLetters[x % (sizeof kLetters - 1)];
  }
  return key;
}

// A local time member and its GMT twin, both from whichever the seed gives.
void SetTimePair(Json& order, const Json& seed, const char* local, const char* gmt, const ShopContext& context,
                 std::optional<EpochSeconds> fallback) {
  std::optional<EpochSeconds> when;
  if (seed.contains(local) && seed[local].is_string()) {
    when = ParseLocalTime(seed[local].get<std::string>(), context.options.utcOffsetMinutes);
  } else if (seed.contains(gmt) && seed[gmt].is_string()) {
    when = ParseLocalTime(seed[gmt].get<std::string>(), 0);
  } else {
    when = fallback;
  }
  order[local] = when ? Json(context.Local(*when)) : Json(nullptr);
  order[gmt] = when ? Json(context.Gmt(*when)) : Json(nullptr);
}

bool IsEditable(const std::string& status) {
  return status == "pending" || status == "on-hold" || status == "checkout-draft" || status == "auto-draft";
}

void StampModified(Json& order, const ShopContext& context) {
  order["date_modified"] = context.Local(context.now);
  order["date_modified_gmt"] = context.Gmt(context.now);
}

// What WooCommerce does on a change of status.
void ChangeStatus(Json& order, const std::string& status, const ShopContext& context) {
  if (order["status"] == status) return;
  order["status"] = status;
  StampModified(order, context);
  if ((status == "processing" || status == "completed") && order["date_paid"].is_null()) {
    order["date_paid"] = context.Local(context.now);
    order["date_paid_gmt"] = context.Gmt(context.now);
  }
  if (status == "completed") {
    order["date_completed"] = context.Local(context.now);
    order["date_completed_gmt"] = context.Gmt(context.now);
  }
}

// Plain members and addresses a request may change.
void ApplyOrderChanges(Json& order, const RestRequest& request, const ShopContext& context) {
  for (const char* member : {"payment_method", "payment_method_title", "transaction_id", "customer_note",
                             "currency", "customer_id"}) {
    if (const Json* value = request.Param(member)) order[member] = *value;
  }
  for (const char* address : {"billing", "shipping"}) {
    if (const Json* value = request.Param(address); value && value->is_object()) {
      order[address] = Overlay(order[address], *value);
    }
  }
  if (const Json* status = request.Param("status")) ChangeStatus(order, status->get<std::string>(), context);
  if (request.Flag("set_paid")) {
    const std::string status = order["status"].get<std::string>();
    if (status == "on-hold" || status == "pending" || status == "failed" || status == "cancelled") {
      ChangeStatus(order, "processing", context);
    }
  }
}

Json PriceNumber(double price) {
  if (std::floor(price) == price && std::fabs(price) < 1e15) return static_cast<long long>(price);
  return price;
}

RestResponse ListOrders(const RestRequest& request, ShopContext& context) {
  if (!request.authenticated) return WcCannot(WcAction::List);
  const Paging paging = ReadPaging(request, 10);
  std::vector<std::string> wanted;
  const std::string filter = request.Text("status");
  for (std::size_t start = 0; start <= filter.size() && !filter.empty();) {
    std::size_t comma = filter.find(',', start);
    if (comma == std::string::npos) comma = filter.size();
    wanted.push_back(filter.substr(start, comma - start));
    start = comma + 1;
  }
  const bool any = wanted.empty() || std::find(wanted.begin(), wanted.end(), "any") != wanted.end();
  std::vector<const Json*> chosen;
  for (const auto& order : context.state.orders) {
    const std::string status = order.value("status", "");
    const bool take = any ? status != "trash" : std::find(wanted.begin(), wanted.end(), status) != wanted.end();
    if (take) chosen.push_back(&order);
  }
  // By date (the default) or by the last change, ties go by id, here as in
  // the shop's database most of the time; the real shop does not promise it.
  const std::string orderby = request.Text("orderby");
  const char* const time = orderby == "modified" ? "date_modified_gmt" : "date_created_gmt";
  const bool byId = orderby == "id";
  const bool ascending = request.Text("order") == "asc";
  std::stable_sort(chosen.begin(), chosen.end(), [byId, ascending, time](const Json* a, const Json* b) {
    if (ascending) std::swap(a, b);
    if (!byId) {
      const std::string da = a->value(time, ""), db = b->value(time, "");
      if (da != db) return da > db;
    }
    return a->value("id", 0LL) > b->value("id", 0LL);
  });
  // An offset replaces the page; past the end the shop counts nothing.
  const Json* offset = request.Param("offset");
  const auto first = static_cast<std::size_t>(offset ? IntegerValue(*offset).value_or(0)
                                                     : (paging.page - 1) * paging.perPage);
  RestResponse response;
  response.body = Json::array();
  std::vector<long long> answered;
  for (std::size_t i = first; i < chosen.size() && i < first + static_cast<std::size_t>(paging.perPage); ++i) {
    response.body.push_back(RenderOrder(*chosen[i], context));
    answered.push_back(chosen[i]->value("id", 0LL));
  }
  AddTotals(response, offset && first >= chosen.size() ? 0 : chosen.size(), paging.perPage);
  ShopState& state = context.state;
  if (++state.orderListRequests == state.completeAfterList) {
    for (std::size_t i = 0; i < answered.size() && i < static_cast<std::size_t>(state.completeCount); ++i) {
      ChangeStatus(*state.FindOrder(answered[i]), "completed", context);
    }
  }
  return response;
}

RestResponse InvalidOrder(int status) {
  return RestError(status, "woocommerce_rest_shop_order_invalid_id", "Ung\xC3\xBCltige ID.");
}

RestResponse GetOrder(const RestRequest& request, ShopContext& context) {
  const Json* order = context.state.FindOrder(std::stoll(request.parts[0]));
  if (order && !request.authenticated) return WcCannot(WcAction::View);
  if (!order) return InvalidOrder(404);
  RestResponse response;
  response.body = RenderOrder(*order, context);
  return response;
}

RestResponse CreateOrder(const RestRequest& request, ShopContext& context) {
  if (!request.authenticated) return WcCannot(WcAction::Create);
  ShopState& state = context.state;
  const long long id = state.NewPostId();
  Json seed = Json::object();
  seed["status"] = "pending";
  seed["created_via"] = "rest-api";
  Json order = CompleteOrder(seed, id, context);
  double itemsTotal = 0;
  if (const Json* items = request.Param("line_items"); items && items->is_array()) {
    for (const auto& wanted : *items) {
      Json item = Json::object();
      item["id"] = state.nextOrderItemId++;
      const long long productId = wanted.value("product_id", 0LL);
      const long long quantity = IntegerValue(wanted.value("quantity", Json(1))).value_or(1);
      double price = 0;
      if (const Product* product = state.FindProduct(productId)) {
        item["name"] = product->name;
        const std::string text = !product->salePrice.empty() ? product->salePrice : product->regularPrice;
        price = text.empty() ? 0 : std::stod(text);
        item["sku"] = product->sku;
      }
      item["product_id"] = productId;
      item["quantity"] = quantity;
      const double line = price * static_cast<double>(quantity);
      itemsTotal += line;
      item["subtotal"] = Money(line);
      item["total"] = Money(line);
      item["price"] = PriceNumber(price);
      order["line_items"].push_back(CompleteLineItem(item));
    }
  }
  double shippingTotal = 0;
  if (const Json* lines = request.Param("shipping_lines"); lines && lines->is_array()) {
    for (const auto& wanted : *lines) {
      Json line = Overlay(CompleteShippingLine(Json::object()), wanted);
      line["id"] = state.nextOrderItemId++;
      const double total = std::stod(line.value("total", "0").empty() ? "0" : line.value("total", "0"));
      line["total"] = Money(total);
      shippingTotal += total;
      order["shipping_lines"].push_back(line);
    }
  }
  order["shipping_total"] = Money(shippingTotal);
  order["total"] = Money(itemsTotal + shippingTotal);
  // A new order takes its status as given; only later changes count as transitions.
  RestRequest changes = request;
  if (const Json* status = request.Param("status")) order["status"] = *status;
  changes.params.erase("status");
  ApplyOrderChanges(order, changes, context);
  state.orders.push_back(order);
  RestResponse response;
  response.status = 201;
  response.body = RenderOrder(order, context);
  response.headers.emplace_back("Location", context.WcUrl("/orders/" + std::to_string(id)));
  return response;
}

RestResponse UpdateOrder(const RestRequest& request, ShopContext& context) {
  Json* order = context.state.FindOrder(std::stoll(request.parts[0]));
  if (order && !request.authenticated) return WcCannot(WcAction::Edit);
  if (!order) return InvalidOrder(400);
  const Json before = *order;
  ApplyOrderChanges(*order, request, context);
  if (*order != before) StampModified(*order, context);
  RestResponse response;
  response.body = RenderOrder(*order, context);
  return response;
}

RestResponse DeleteOrder(const RestRequest& request, ShopContext& context) {
  const long long id = std::stoll(request.parts[0]);
  Json* order = context.state.FindOrder(id);
  if (order && !request.authenticated) return WcCannot(WcAction::Delete);
  if (!order) return InvalidOrder(404);
  RestResponse response;
  if (request.Flag("force")) {
    response.body = RenderOrder(*order, context);
    auto& orders = context.state.orders;
    orders.erase(std::remove_if(orders.begin(), orders.end(), [&](const Json& o) { return o.value("id", 0LL) == id; }),
                 orders.end());
    return response;
  }
  if ((*order)["status"] == "trash") {
    return RestError(410, "woocommerce_rest_already_trashed", "Die Bestellung wurde bereits gel\xC3\xB6scht.");
  }
  (*order)["status"] = "trash";
  StampModified(*order, context);
  response.body = RenderOrder(*order, context);
  return response;
}

std::vector<ParamRule> ListRules() {
  auto rules = PagingRules();
  ParamRule status = Rule("status", ParamRule::Type::String);
  status.choices = kStatuses;
  status.choices.insert(status.choices.begin(), "any");
  status.commaList = true;
  rules.push_back(status);
  ParamRule offset = Rule("offset", ParamRule::Type::Integer);
  offset.minimum = 0;
  rules.push_back(offset);
  ParamRule orderby = Rule("orderby", ParamRule::Type::String);
  orderby.choices = {"date", "id", "include", "title", "slug", "modified"};
  rules.push_back(orderby);
  ParamRule order = Rule("order", ParamRule::Type::String);
  order.choices = {"asc", "desc"};
  rules.push_back(order);
  return rules;
}

std::vector<ParamRule> WriteRules() {
  ParamRule status = Rule("status", ParamRule::Type::String);
  status.choices = kStatuses;
  ParamRule billing = Rule("billing", ParamRule::Type::Object);
  ParamRule shipping = Rule("shipping", ParamRule::Type::Object);
  ParamRule setPaid = Rule("set_paid", ParamRule::Type::Boolean);
  ParamRule items = Rule("line_items", ParamRule::Type::Array);
  return {status, billing, shipping, setPaid, items};
}

}  // namespace

std::string Money(double amount) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", amount + (amount >= 0 ? 1e-9 : -1e-9));
  return buffer;
}

Json CompleteOrder(const Json& seed, long long id, const ShopContext& context) {
  Json order = Json::object();
  order["id"] = id;
  order["parent_id"] = seed.value("parent_id", Json(0));
  order["status"] = seed.value("status", Json("pending"));
  order["currency"] = seed.value("currency", Json("EUR"));
  order["version"] = seed.value("version", Json("7.8.2"));
  order["prices_include_tax"] = seed.value("prices_include_tax", Json(false));
  Json times = Json::object();
  SetTimePair(times, seed, "date_created", "date_created_gmt", context, context.now);
  SetTimePair(times, seed, "date_modified", "date_modified_gmt", context, ParseLocalTime(
      times["date_created"].get<std::string>(), context.options.utcOffsetMinutes));
  SetTimePair(times, seed, "date_completed", "date_completed_gmt", context, std::nullopt);
  SetTimePair(times, seed, "date_paid", "date_paid_gmt", context, std::nullopt);
  order["date_created"] = times["date_created"];
  order["date_modified"] = times["date_modified"];
  for (const char* amount : {"discount_total", "discount_tax", "shipping_total", "shipping_tax", "cart_tax", "total",
                             "total_tax"}) {
    order[amount] = seed.value(amount, Json("0.00"));
  }
  order["customer_id"] = seed.value("customer_id", Json(0));
  order["order_key"] = seed.value("order_key", Json(OrderKey(id)));
  order["billing"] = Overlay(AddressDefaults(true), seed.value("billing", Json::object()));
  order["shipping"] = Overlay(AddressDefaults(false), seed.value("shipping", Json::object()));
  for (const char* text : {"payment_method", "payment_method_title", "transaction_id", "customer_ip_address",
                           "customer_user_agent"}) {
    order[text] = seed.value(text, Json(""));
  }
  order["created_via"] = seed.value("created_via", Json("rest-api"));
  order["customer_note"] = seed.value("customer_note", Json(""));
  order["date_completed"] = times["date_completed"];
  order["date_paid"] = times["date_paid"];
  order["cart_hash"] = seed.value("cart_hash", Json(""));
  order["number"] = std::to_string(id);
  order["meta_data"] = seed.value("meta_data", Json::array());
  order["line_items"] = Json::array();
  for (const auto& item : seed.value("line_items", Json::array())) order["line_items"].push_back(CompleteLineItem(item));
  order["tax_lines"] = seed.value("tax_lines", Json::array());
  order["shipping_lines"] = Json::array();
  for (const auto& line : seed.value("shipping_lines", Json::array())) {
    order["shipping_lines"].push_back(CompleteShippingLine(line));
  }
  for (const char* list : {"fee_lines", "coupon_lines", "refunds"}) order[list] = seed.value(list, Json::array());
  order["payment_url"] = "";
  order["is_editable"] = false;
  order["needs_payment"] = false;
  order["needs_processing"] = seed.value("needs_processing", Json(true));
  order["date_created_gmt"] = times["date_created_gmt"];
  order["date_modified_gmt"] = times["date_modified_gmt"];
  order["date_completed_gmt"] = times["date_completed_gmt"];
  order["date_paid_gmt"] = times["date_paid_gmt"];
  order["currency_symbol"] = seed.value("currency_symbol", Json("\xE2\x82\xAC"));
  return order;
}

Json RenderOrder(const Json& stored, const ShopContext& context) {
  Json order = stored;
  const std::string id = std::to_string(order.value("id", 0LL));
  const std::string status = order.value("status", "");
  order["payment_url"] = context.site + "/kasse/order-pay/" + id + "/?pay_for_order=true&key=" +
                         order.value("order_key", "");
  order["is_editable"] = IsEditable(status);
  const std::string total = order.value("total", "0");
  order["needs_payment"] = (status == "pending" || status == "failed") && !total.empty() && std::stod(total) > 0;
  order["_links"] = Links({{"self", context.WcUrl("/orders/" + id)}, {"collection", context.WcUrl("/orders")}});
  return order;
}

void AddOrderRoutes(Router& router) {
  router.Add("GET", R"(/wc/v3/orders)", ListRules(), ListOrders);
  router.Add("POST", R"(/wc/v3/orders)", WriteRules(), CreateOrder);
  router.Add("GET", R"(/wc/v3/orders/(\d+))", {}, GetOrder);
  router.Add("POST,PUT,PATCH", R"(/wc/v3/orders/(\d+))", WriteRules(), UpdateOrder);
  router.Add("DELETE", R"(/wc/v3/orders/(\d+))", {Rule("force", ParamRule::Type::Boolean)}, DeleteOrder);
}

}  // namespace testshop
