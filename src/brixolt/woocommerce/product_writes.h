// Creating, sending and deleting the shop's products.
#pragma once

#include <optional>
#include <string>

#include "brixolt/woocommerce/catalogue_tables.h"
#include "brixolt/woocommerce/shop_result.h"

namespace brixolt {

// The first article (1 to total) whose pANR is the text, else 0.
int SucheShopartikel(const TShopGes& ShopGes, const std::string& anr);
// Accepted also when the product exists already (its id then in `id`);
// refused for any other reason, the job cannot go on.
ShopResult WooPostArtikel(ShopAccess& access, const TShopGes& ShopGes, const std::string& name, int& id);
// Katid is the id the category pass got for the article's category (0:
// none).
ShopResult WooPutArtikel(ShopAccess& access, const TShopGes& ShopGes, const TWPAllKats& WPAllKats,
                         const std::string& anr, int id, bool ohneBild, int Katid = 0);
// Nothing when an article of the job carries the number (nothing sent).
std::optional<ShopResult> WooDelArtikel(ShopAccess& access, const TShopGes& ShopGes, const std::string& sku, int id);
// Deleted for good, whatever the job holds: a product this run made and
// the shop then refused.
ShopResult WooDelNeuenArtikel(ShopAccess& access, const TShopGes& ShopGes, int id);
// Into the shop's trash, where the merchant can still restore it.
ShopResult WooArtikelInPapierkorb(ShopAccess& access, const TShopGes& ShopGes, int id);

// The category is the first table row named pKat; without one, Katid
// (the category pass got it under the name as the shop stores it); with
// neither and no pKat at all, none, so that the shop files the product in
// its default category.
std::string ArtikelBody(const TShopartikel& artikel, const TWPAllKats& WPAllKats, bool ohneBild, int Katid = 0);

// The id of the category the body names: the first table row named pKat,
// else Katid; empty when it names none.
std::string ArtikelKategorie(const TShopartikel& artikel, const TWPAllKats& WPAllKats, int Katid);
// "outofstock" when the number or the name says the wine is sold out.
std::string Lagerstatus(const TShopartikel& artikel);

// True only when the shop's product, as it stores it, already holds every
// value the update would send: an update that changes nothing is left out.
// `categoryId` is the one the body names, `withPicture` whether it names
// the picture (the shop would fetch and store it anew). The slug is not
// compared: the body asks the shop to make it from the name, which is the
// same. `decimalSeparator` is the shop's, 0 when not known.
bool ArtikelUnveraendert(const TShopartikel& artikel, const TWPArtikel& product, const std::string& categoryId,
                         bool withPicture, char decimalSeparator);
// The shop's decimal separator for prices, or 0 when it does not say.
char WooGetDezimaltrenner(ShopAccess& access, const TShopGes& ShopGes);

// The last day of an offer lasts until its end: a date without a time
// becomes that day's 23:59:59. Anything else goes as it is.
std::string AktionsEnde(const std::string& AktionBis);

}  // namespace brixolt
