// The shop's categories and products as read at the start of a catalogue
// upload, and the lookups in them. Rows 1 to total are valid; row 0 stays
// empty, and a filler given row 0 appends.
#pragma once

#include <array>
#include <string>

#include "brixolt/woocommerce/frame.h"

namespace brixolt {

inline constexpr int kTableRows = 500;

struct TWPKategorie {
  bool deleted = false;
  std::string id, name, slug, parent, description, display, image, menu_order, count;
};

struct TWPAllKats {
  std::string host, user, pw;  // never filled: requests take them from TShopGes
  int total = 0;
  std::array<TWPKategorie, kTableRows + 1> Kat{};
};

struct TWPArtikel {
  bool deleted = false;
  std::string id, txt, outfn;
  std::string pANR, pname, pbesch, pKbesch, pgew, Hervorheben, pPreis, aktionspreis, aktionVon, AktionBis;
  std::string pic, flwid, HKPOS, pHKat, pKat, pppl, RPOS, KPOS, stock_status;
  // name and date_modified of the image whose src is `pic`
  std::string pic_name, pic_date_modified;
};

struct TWPAllArtikel {
  std::string host, user, pw;
  int total = 0;
  std::array<TWPArtikel, kTableRows + 1> artikel{};
};

// 0, or -1 when the shop refused (the table stays as it was).
int WooGetKategorien(ShopAccess& access, const TShopGes& ShopGes, TWPAllKats& WPAllKats);
// One page of 100 in id order; does nothing unless every earlier page was full.
void WooGetArtikel(ShopAccess& access, const TShopGes& ShopGes, TWPAllArtikel& WPAllArtikel,
                   const TWPAllKats& WPAllKats, int page);

void JsonToKategorie(const platform::JsonValue& object, TWPAllKats& WPAllKats, int row);
void JsonToArtikel(const platform::JsonValue& object, TWPAllArtikel& WPAllArtikel, const TWPAllKats& WPAllKats,
                   int row, brixolt::Window* window = nullptr);

bool SucheKatId(const std::string& id, const TWPAllKats& WPAllKats, TWPKategorie& found, int& row);
bool SucheKatName(const std::string& name, const TWPAllKats& WPAllKats, TWPKategorie& found, int& row);
bool SucheWPArtikel(const std::string& anr, const TWPAllArtikel& WPAllArtikel, TWPArtikel& found, int& row);

}  // namespace brixolt
