// The order exchange: the open orders as Korvanel's order list file, and
// the completion of one order.
#pragma once

#include <string>
#include <vector>

#include "brixolt/woocommerce/frame.h"

namespace brixolt {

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
