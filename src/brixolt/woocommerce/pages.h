// The shop's pages and the footer of its e-mails: the legal texts that
// Korvanel pushes into the shop.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "brixolt/woocommerce/frame.h"
#include "brixolt/woocommerce/types.h"
#include "platform/json.h"

namespace brixolt {

struct TWPPage {
  bool deleted = false;
  std::string id;
  std::string slug;
  std::string title;  // member text of the title object, braces and all
  std::string link;   // never filled
  std::string txt;
  std::string outfn;  // never filled
};

struct TWPAllPages {
  static constexpr int kRows = 500;

  std::string host, user, pw;  // never filled: requests take TShopGes
  int total = 0;
  std::array<TWPPage, kRows + 1> page{};  // rows 1 to total; row 0 never filled
};

// The first 100 pages of the shop's default order; no further page is asked
// for. An answer that is not a list fails, leaving the table empty.
void WooGetSeiten(ShopAccess& access, const TShopGes& ShopGes, TWPAllPages& WPAllPages);
// Row 0 appends. A missing id, slug, title or content fails.
void JsonToSeite(const platform::JsonValue& page, TWPAllPages& WPAllPages, int row);
// The first row whose title holds the fragment, both upper-cased in ASCII
// only; sets id to that row's id. Leaves id alone when nothing matches.
bool SucheSeite(std::string_view fragment, const TWPAllPages& WPAllPages, int& id);
// Replaces the content of page id with the job's text block: 0 accepted,
// -1 refused (the shop's error is on the status line).
int WooPutSeite(ShopAccess& access, const TShopGes& ShopGes, int id);
// Sets the e-mail footer to the text block; value receives the JSON text of
// the shop's `value`, empty when refused or when the answer has none.
void WooPutMailFusszeile(ShopAccess& access, const TShopGes& ShopGes, std::string& value);

// The hand-built bodies. The text's double quotes become apostrophes; its
// backslashes and control characters are escaped so that a multi-line text
// still makes valid JSON.
std::string SeitenBody(std::string_view text);
std::string FusszeilenBody(std::string_view text);

}  // namespace brixolt
