// What the shop stores for a value a product update sends, learnt from the
// shop itself: so that an update that would change nothing can be left out.
// Each rule answers only where it is certain; nothing means "may change",
// and the update is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brixolt {

// Product names and descriptions: a bare "&" becomes "&amp;"; known
// entities and the plain formatting tags stay as they are. A name loses
// the blanks, tabs and line breaks at its ends. Other markup, unknown
// entities and backslashes (the shop drops single ones) are not certain.
std::optional<std::string> StoredText(std::string_view sent, bool isName);

// Prices, weight and dimensions: blanks at the ends dropped, the shop's
// decimal separator read as ".", a "," otherwise dropped. Only plain
// numbers ("12,50", "0.75", "-1", "") are certain; `decimalSeparator` 0
// (not known) leaves every number with a "," uncertain.
std::optional<std::string> StoredDecimal(std::string_view sent, char decimalSeparator);

// menu_order: a whole number, blanks at the ends dropped ("03" is 3).
std::optional<std::string> StoredInteger(std::string_view sent);

// featured: "true" or "false" (as the product list writes them) of
// true/false in any case, 1 or 0.
std::optional<std::string> StoredFlag(std::string_view sent);

// Offer dates as the shop writes them: "2026-12-13T00:00:00" for a date,
// the time kept with a "T" when one is given (seconds or not); "null" for
// none.
std::optional<std::string> StoredDate(std::string_view sent);

}  // namespace brixolt
