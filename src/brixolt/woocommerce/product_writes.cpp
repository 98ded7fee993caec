#include "brixolt/woocommerce/product_writes.h"

#include "brixolt/woocommerce/convert.h"
#include "brixolt/woocommerce/numbers.h"
#include "brixolt/woocommerce/response_check.h"

namespace brixolt {
namespace {

const TShopartikel kNoArticle{};

std::string Line(const std::string& name, const std::string& value) { return JsonFeld(name, value) + ",\r\n"; }

}  // namespace

int SucheShopartikel(const TShopGes& ShopGes, const std::string& anr) {
  for (int i = 1; i <= ShopGes.total; ++i) {
    if (ShopGes.artikel[static_cast<std::size_t>(i)].pANR == anr) return i;
  }
  return 0;
}

std::string ArtikelBody(const TShopartikel& a, const TWPAllKats& WPAllKats, bool ohneBild, int Katid) {
  std::string inner = Line("sku", a.pANR) + Line("name", QuoteToApos(a.pname)) + "\"slug\": \"\",\r\n";
  const bool soldOut = inner.find("AUSVERKAUFT") != std::string::npos ||
                       inner.find("VERGRIFFEN") != std::string::npos ||
                       inner.find("AUSGETRUNKEN") != std::string::npos;
  inner += soldOut ? "\"stock_status\": \"outofstock\",\r\n" : "\"stock_status\": \"instock\",\r\n";
  inner += JsonFeld("description", QuoteToApos(a.pbesch)) + ",\r\n\r\n";
  inner += Line("short_description", QuoteToApos(a.pKbesch));
  inner += Line("weight", a.pgew);
  inner += Line("featured", a.Hervorheben);
  inner += Line("regular_price", a.pPreis);
  inner += Line("sale_price", a.aktionspreis);
  inner += Line("menu_order", a.RPOS.empty() ? std::string("0") : a.RPOS);
  inner += Line("date_on_sale_from", a.aktionVon);
  inner += Line("date_on_sale_to", AktionsEnde(a.AktionBis));
  if (!ohneBild && !a.pic.empty()) {
    inner += "  \"images\":   [   {  " + JsonFeld("src", a.pic) + "    }   ]  ,";
  }
  TWPKategorie category;
  int row = 0;
  if (!SucheKatName(a.pKat, WPAllKats, category, row) && Katid != 0) category.id = std::to_string(Katid);
  if (category.id.empty() && ShopTermName(a.pKat).empty()) {
    inner += "  \"categories\":   [ ]  ,\r\n";
  } else {
    inner += "  \"categories\":   [ {\"id\" : " + category.id + "}]  ,\r\n";
  }
  inner += " \"dimensions\": { " + JsonFeld("height", a.pppl) + "," + JsonFeld("width", a.flwid) + "   } ";
  return " {" + inner + " } ";
}

void WooPostArtikel(ShopAccess& access, const TShopGes& ShopGes, const std::string& name, int& id) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/");
  frame.AddParameter("Content-Type", "application/json; charset=UTF-8", ParamKind::Header);
  frame.AddParameter("name", Utf8Kurz(name));
  frame.SetMethod(Method::POST);
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& reply = platform::ExpectObject(answer.Json(), answer.Json());
  std::string detail;
  if (!TestAntwort(reply, detail, access.LHinw)) {
    id = ToInt(platform::MemberTextOf(reply, "id"), "Artikel-Id");
  } else if (detail.empty()) {
    id = 0;
  } else if (const auto existing = TryToInt(detail)) {
    id = *existing;
  } else {
    throw ShopRefusal("Der Shop hat den Artikel \"" + name + "\" nicht angelegt: " + detail);
  }
}

ShopResult WooPutArtikel(ShopAccess& access, const TShopGes& ShopGes, const TWPAllKats& WPAllKats,
                         const std::string& anr, int id, bool ohneBild, int Katid) {
  const int index = SucheShopartikel(ShopGes, anr);
  const TShopartikel& artikel = index != 0 ? ShopGes.artikel[static_cast<std::size_t>(index)] : kNoArticle;
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/" + std::to_string(id));
  frame.AddBody(ArtikelBody(artikel, WPAllKats, ohneBild, Katid), "application/json");
  frame.SetMethod(Method::PUT);
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& reply = platform::ExpectObject(answer.Json(), answer.Json());
  std::string detail;
  if (!TestAntwort(reply, detail, access.LHinw)) return {};
  return ShopResult::Refused(RefusalText(reply), detail.find("woocommerce_product_image_upload_error") != std::string::npos
                                                     ? ShopResult::Verdict::RefusedForPicture
                                                     : ShopResult::Verdict::Refused);
}

std::optional<ShopResult> WooDelArtikel(ShopAccess& access, const TShopGes& ShopGes, const std::string& sku, int id) {
  if (SucheShopartikel(ShopGes, sku) != 0) return std::nullopt;
  return WooDelNeuenArtikel(access, ShopGes, id);
}

ShopResult WooDelNeuenArtikel(ShopAccess& access, const TShopGes& ShopGes, int id) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/" + std::to_string(id) + "?force=true");
  frame.AddParameter("force", "true", ParamKind::UrlSegment);
  frame.SetMethod(Method::DELETE);
  return ResultOf(frame.Execute());
}

ShopResult WooArtikelInPapierkorb(ShopAccess& access, const TShopGes& ShopGes, int id) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/" + std::to_string(id));
  frame.SetMethod(Method::DELETE);
  return ResultOf(frame.Execute());
}

std::string AktionsEnde(const std::string& AktionBis) {
  // yyyy-mm-dd
  bool dateOnly = AktionBis.size() == 10;
  for (std::size_t i = 0; dateOnly && i < AktionBis.size(); ++i) {
    dateOnly = i == 4 || i == 7 ? AktionBis[i] == '-' : AktionBis[i] >= '0' && AktionBis[i] <= '9';
  }
  return dateOnly ? AktionBis + "T23:59:59" : AktionBis;
}

}  // namespace brixolt
