// The shop's pages and the footer of its e-mails: the legal texts that
// Korvanel pushes into the shop.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "brixolt/woocommerce/frame.h"
#include "brixolt/woocommerce/shop_result.h"
#include "brixolt/woocommerce/types.h"
#include "platform/json.h"

namespace brixolt {

struct TWPPage {
  bool deleted = false;
  std::string id;
  std::string slug;
  std::string title;  // member text of the title object, braces and all
  std::string txt;
};

struct TWPAllPages {
  int total = 0;
  std::vector<TWPPage> page = std::vector<TWPPage>(1);  // rows 1 to total; row 0 never filled
};

// The first 100 pages of the shop's default order; no further page is asked
// for. An answer that is not a list fails, leaving the table empty.
void WooGetSeiten(ShopAccess& access, const TShopGes& ShopGes, TWPAllPages& WPAllPages);
// Row 0 appends. A missing id, slug, title or content fails.
void JsonToSeite(const platform::JsonValue& page, TWPAllPages& WPAllPages, int row);
// The first row whose title holds the fragment, both upper-cased in ASCII
// only; sets id to that row's id. Leaves id alone when nothing matches.
bool SucheSeite(std::string_view fragment, const TWPAllPages& WPAllPages, int& id);
// Replaces the content of page id with the job's text block.
ShopResult WooPutSeite(ShopAccess& access, const TShopGes& ShopGes, int id);
// Sets the e-mail footer to the text block.
ShopResult WooPutMailFusszeile(ShopAccess& access, const TShopGes& ShopGes);

// The hand-built bodies. The text's double quotes become apostrophes; its
// backslashes and control characters are escaped so that a multi-line text
// still makes valid JSON.
std::string SeitenBody(std::string_view text);
std::string FusszeilenBody(std::string_view text);

}  // namespace brixolt
