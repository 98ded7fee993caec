// Orders made in the real shop for a test, as a customer's checkout leaves
// them; deleted with the test.
#pragma once

#include <utility>

#include "real_shop_test.h"

namespace realshop {

class OrdersOnRealShop : public RealShopTest {
 protected:
  // A processing order of six bottles of RS-ORDER and an on-hold one;
  // their ids.
  std::pair<long long, long long> MakeOrders() {
    const Answer product = Wc().Post("/products", {{"name", "Bestellwein"}, {"sku", "RS-ORDER"}, {"regular_price", "12.50"}});
    EXPECT_TRUE(product.ok()) << product.body;
    const long long productId = product.json().value("id", 0LL);
    const Json billing = {{"first_name", "Max"},    {"last_name", "Müller"},          {"address_1", "Hauptstraße 1"},
                          {"postcode", "50667"},    {"city", "Köln"},                 {"country", "DE"},
                          {"email", "max@example.test"}, {"phone", "0221 123456"}};
    const Json first = {{"status", "processing"},
                        {"customer_note", "Bitte klingeln"},
                        {"payment_method", "cod"},
                        {"payment_method_title", "Nachnahme"},
                        {"billing", billing},
                        {"shipping", {{"first_name", "Max"}, {"last_name", "Müller"}, {"address_1", "Lieferweg 2"},
                                      {"postcode", "50668"}, {"city", "Köln"}, {"country", "DE"}}},
                        {"line_items", {{{"product_id", productId}, {"quantity", 6}, {"total", "75.00"}}}}};
    const Json second = {{"status", "on-hold"},
                         {"billing", billing},
                         {"line_items", {{{"product_id", productId}, {"quantity", 1}}}}};
    long long ids[2] = {0, 0};
    int at = 0;
    for (const Json& order : {first, second}) {
      const Answer made = Wc().Post("/orders", order);
      EXPECT_TRUE(made.ok()) << made.body.substr(0, 300);
      ids[at] = made.json().value("id", 0LL);
      ForgetOrderLater(ids[at++]);
    }
    return {ids[0], ids[1]};
  }
};

}  // namespace realshop
