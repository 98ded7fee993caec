// Creating, updating and deleting the shop's product categories.
#pragma once

#include <optional>
#include <string>

#include "brixolt/woocommerce/catalogue_tables.h"
#include "brixolt/woocommerce/shop_result.h"

namespace brixolt {

// Outputs of one find-or-create run of a category.
struct KategorieErgebnis {
  bool unveraendert = false;  // the unchanged flag
  int katid = 0;
  std::string Katnam;   // JSON text of the answer's name
  std::string katslug;  // JSON text of the answer's slug
};

// Accepted also when the category exists already (its id in result.katid);
// refused for any other reason, the job cannot go on.
ShopResult WooPostKategorie(ShopAccess& access, const TShopGes& ShopGes, const std::string& name, int parentId,
                            KategorieErgebnis& result);
// Nothing is sent while result.unveraendert; refused leaves katid 0.
ShopResult WooPutKategorie(ShopAccess& access, const TShopGes& ShopGes, TWPAllKats& WPAllKats, const std::string& name,
                           int parentId, int KatPOS, int HKatPOS, KategorieErgebnis& result);
// Nothing when the category is in use or "Unkategorisiert" (nothing sent).
std::optional<ShopResult> WooDelKategorie(ShopAccess& access, const TShopGes& ShopGes, const std::string& name, int id);
void KatUnveraendert(const TWPAllKats& WPAllKats, const std::string& name, int parentId, int KatPOS, int HKatPOS,
                     bool& unveraendert);
// The first article (1 to total) whose pKat or pHKat is the name, else 0;
// names compared as the shop stores them.
int KatBenutzt(const TShopGes& ShopGes, const std::string& name);

std::string KategorieBody(const std::string& name, int parentId, int KatPOS, int HKatPOS);

}  // namespace brixolt
