// The order exchange: the open orders as Korvanel's order list file, and
// the completion of one order.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "brixolt/woocommerce/frame.h"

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
  // Header, the orders newest first (by date_created, then the higher id),
  // "ENDE "; into the buffer and, UTF-8 with byte-order mark, the file.
  void Save(std::vector<std::string>& buffer, const std::string& path);

 private:
  struct Block {
    std::string created;
    std::string id;
    std::string text;  // the block's lines, joined by CR LF
  };
  std::vector<Block> blocks_;
  std::unordered_set<std::string> ids_;
};

// Every open order (on hold, pending, processing) and the ten cancelled ones
// the shop changed last, as the order list file.
void WooGetBestellungen(ShopAccess& access, const TShopGes& ShopGes, std::vector<std::string>& buffer,
                        const std::string& path);
void BestellungenToText(std::vector<std::string>& buffer, const platform::JsonValue& reply, const std::string& path);
void BestellungToText(const platform::JsonValue& order, std::vector<std::string>& buffer);
void AddJsonWert(const std::string& key, const std::string& label, const platform::JsonValue& object,
                 std::vector<std::string>& buffer);
// True when the shop refused the completion (the error is on the status line).
bool WooSetBestellungErledigt(ShopAccess& access, const TShopGes& ShopGes, int orderNumber);

// Characters 17 to 116 of the command as a signed 32-bit number; throws a
// readable error for anything else.
int OrderNumberOfCommand(const std::string& command);

}  // namespace brixolt
