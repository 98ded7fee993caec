// Creating, sending and deleting the shop's products.
#pragma once

#include <string>

#include "brixolt/woocommerce/catalogue_tables.h"

namespace brixolt {

// The first article (1 to total) whose pANR is the text, else 0.
int SucheShopartikel(const TShopGes& ShopGes, const std::string& anr);
void WooPostArtikel(ShopAccess& access, const TShopGes& ShopGes, const std::string& name, int& id);
// 0 accepted, -2 refused for the picture, -1 refused otherwise. Katid is
// the id the category pass got for the article's sub-category (0: none).
int WooPutArtikel(ShopAccess& access, const TShopGes& ShopGes, const TWPAllKats& WPAllKats, const std::string& anr,
                  int id, bool ohneBild, int Katid = 0);
void WooDelArtikel(ShopAccess& access, const TShopGes& ShopGes, const std::string& sku, int id);

// The category is the first table row named pKat; without one, Katid
// (the shop stores a name trimmed and with its blanks folded, so the
// article's spelling may match no row).
std::string ArtikelBody(const TShopartikel& artikel, const TWPAllKats& WPAllKats, bool ohneBild, int Katid = 0);

}  // namespace brixolt
