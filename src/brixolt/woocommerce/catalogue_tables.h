// The shop's categories and products as read at the start of a catalogue
// upload, and the lookups in them. Rows 1 to total are valid; row 0 stays
// empty, and a filler given row 0 appends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "brixolt/woocommerce/frame.h"
#include "brixolt/woocommerce/shop_result.h"

namespace brixolt {

struct TWPKategorie {
  bool deleted = false;
  std::string id, name, slug, parent, description, display, image, menu_order, count;
};

struct TWPAllKats {
  int total = 0;
  std::vector<TWPKategorie> Kat = std::vector<TWPKategorie>(1);
};

struct TWPArtikel {
  bool deleted = false;  // set when this run deleted or trashed the product
  std::string id;
  std::string pANR, pname, pbesch, pKbesch, pgew, Hervorheben, pPreis, aktionspreis, aktionVon, AktionBis;
  std::string pic, flwid, HKPOS, pHKat, pKat, pppl, RPOS, stock_status;
  // name and date_modified of the image whose src is `pic`
  std::string pic_name, pic_date_modified;
  std::vector<std::string> categoryIds;  // every category, in the shop's order
};

struct TWPAllArtikel {
  int total = 0;
  std::vector<TWPArtikel> artikel = std::vector<TWPArtikel>(1);
};

// Every category, page after page; refused when the shop refused a page
// (the table then stays as it was). More than kMaxListPages full pages
// throw.
ShopResult WooGetKategorien(ShopAccess& access, const TShopGes& ShopGes, TWPAllKats& WPAllKats);
// One page of 100 in id order, the values as the shop stores them (edit
// context); does nothing unless every earlier page was full. A page beyond
// kMaxListPages that still holds products throws.
void WooGetArtikel(ShopAccess& access, const TShopGes& ShopGes, TWPAllArtikel& WPAllArtikel,
                   const TWPAllKats& WPAllKats, int page);

void JsonToKategorie(const platform::JsonValue& object, TWPAllKats& WPAllKats, int row);
void JsonToArtikel(const platform::JsonValue& object, TWPAllArtikel& WPAllArtikel, const TWPAllKats& WPAllKats,
                   int row);

// A category's name as the shop stores it: runs of blanks, tabs and line
// breaks folded into one blank, none at either end. Names are compared in
// this form, so that "Barolo " finds the shop's "Barolo".
std::string ShopTermName(std::string_view name);

bool SucheKatId(const std::string& id, const TWPAllKats& WPAllKats, TWPKategorie& found, int& row);
bool SucheKatName(const std::string& name, const TWPAllKats& WPAllKats, TWPKategorie& found, int& row);
// Products this run deleted or trashed are not found.
bool SucheWPArtikel(const std::string& anr, const TWPAllArtikel& WPAllArtikel, TWPArtikel& found, int& row);

}  // namespace brixolt
