// The order exchange: the open orders as Korvanel's order list file, and
// the completion of one order.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "brixolt/woocommerce/frame.h"
#include "brixolt/woocommerce/shop_result.h"

namespace brixolt {

// The order list as it is gathered from the shop's answers: each order as
// its block of text, so that an answer's tree can go once it is read.
class OrderList {
 public:
  // Takes the orders of one answer, a JSON array of order objects (anything
  // else throws); an order already taken is skipped. Returns the number of
  // elements the answer held; `ids` gets the whole-number ids among them,
  // in the answer's order.
  std::size_t Add(const platform::JsonValue& reply, std::vector<long long>* ids = nullptr);

 private:
  friend std::vector<std::string> BestellungenToText(OrderList&& list);

  struct Block {
    std::string created;
    std::string id;
    std::string text;  // the block's lines, joined by CR LF
  };
  std::vector<Block> blocks_;
  std::unordered_set<std::string> ids_;
};

// Every open order (on hold, pending, processing) and the ten cancelled ones
// the shop changed last.
OrderList WooGetBestellungen(ShopAccess& access, const TShopGes& ShopGes);
// The order list's lines: the header, the orders newest first (by
// date_created, then the higher id), "ENDE ". An order's block is one entry,
// its lines joined by CR LF: the file's bytes are the same, and a long list
// is not half a million small strings.
std::vector<std::string> BestellungenToText(OrderList&& list);
void BestellungToText(const platform::JsonValue& order, std::vector<std::string>& buffer);
void AddJsonWert(const std::string& key, const std::string& label, const platform::JsonValue& object,
                 std::vector<std::string>& buffer);
ShopResult WooSetBestellungErledigt(ShopAccess& access, const TShopGes& ShopGes, int orderNumber);

// Characters 17 to 116 of the command as a signed 32-bit number; throws a
// readable error for anything else.
int OrderNumberOfCommand(const std::string& command);

}  // namespace brixolt
