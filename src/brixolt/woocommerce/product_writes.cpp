#include "brixolt/woocommerce/product_writes.h"

#include "brixolt/woocommerce/convert.h"
#include "brixolt/woocommerce/numbers.h"
#include "brixolt/woocommerce/response_check.h"
#include "brixolt/woocommerce/stored_forms.h"
#include "platform/text.h"

namespace brixolt {
namespace {

const TShopartikel kNoArticle{};

std::string Line(const std::string& name, const std::string& value) { return JsonFeld(name, value) + ",\r\n"; }

// Pieces 1 to 3: the number, the name and the empty slug.
std::string Head(const TShopartikel& a) {
  return Line("sku", a.pANR) + Line("name", QuoteToApos(a.pname)) + "\"slug\": \"\",\r\n";
}

// What the shop decodes of a value JsonFeld sends.
std::string Sent(const std::string& value) { return platform::ReplaceAll(value, "'", ""); }

template <typename Rule>
bool Holds(const std::string& stored, const std::string& value, Rule rule) {
  const std::optional<std::string> expected = rule(Sent(value));
  return expected && *expected == stored;
}

}  // namespace

int SucheShopartikel(const TShopGes& ShopGes, const std::string& anr) {
  for (int i = 1; i <= ShopGes.total; ++i) {
    if (ShopGes.artikel[static_cast<std::size_t>(i)].pANR == anr) return i;
  }
  return 0;
}

std::string Lagerstatus(const TShopartikel& a) {
  const std::string head = Head(a);
  const bool soldOut = head.find("AUSVERKAUFT") != std::string::npos ||
                       head.find("VERGRIFFEN") != std::string::npos ||
                       head.find("AUSGETRUNKEN") != std::string::npos;
  return soldOut ? "outofstock" : "instock";
}

std::string ArtikelKategorie(const TShopartikel& a, const TWPAllKats& WPAllKats, int Katid) {
  TWPKategorie category;
  int row = 0;
  if (!SucheKatName(a.pKat, WPAllKats, category, row) && Katid != 0) category.id = std::to_string(Katid);
  return category.id;
}

std::string ArtikelBody(const TShopartikel& a, const TWPAllKats& WPAllKats, bool ohneBild, int Katid) {
  std::string inner = Head(a);
  inner += "\"stock_status\": \"" + Lagerstatus(a) + "\",\r\n";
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
  const std::string categoryId = ArtikelKategorie(a, WPAllKats, Katid);
  if (categoryId.empty() && ShopTermName(a.pKat).empty()) {
    inner += "  \"categories\":   [ ]  ,\r\n";
  } else {
    inner += "  \"categories\":   [ {\"id\" : " + categoryId + "}]  ,\r\n";
  }
  inner += " \"dimensions\": { " + JsonFeld("height", a.pppl) + "," + JsonFeld("width", a.flwid) + "   } ";
  return " {" + inner + " } ";
}

ShopResult WooPostArtikel(ShopAccess& access, const TShopGes& ShopGes, const std::string& name, int& id) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/");
  frame.AddParameter("Content-Type", "application/json; charset=UTF-8", ParamKind::Header);
  frame.AddParameter("name", Utf8Kurz(name));
  frame.SetMethod(Method::POST);
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& reply = platform::ExpectObject(answer.Json(), answer.Json());
  const AnswerCheck check = TestAntwort(reply);
  ShopResult made = ResultOfCheck(check, reply);
  if (!check.refused) {
    id = ToInt(platform::MemberTextOf(reply, "id"), "Artikel-Id");
  } else if (check.detail.empty()) {
    id = 0;
    made.verdict = ShopResult::Verdict::Accepted;
  } else if (const auto existing = TryToInt(check.detail)) {
    id = *existing;  // it exists already
    made.verdict = ShopResult::Verdict::Accepted;
  }
  return made;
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
  const AnswerCheck check = TestAntwort(reply);
  return ResultOfCheck(check, reply,
                       check.detail.find("woocommerce_product_image_upload_error") != std::string::npos
                           ? ShopResult::Verdict::RefusedForPicture
                           : ShopResult::Verdict::Refused);
}

std::optional<ShopResult> WooDelArtikel(ShopAccess& access, const TShopGes& ShopGes, const std::string& sku, int id) {
  if (SucheShopartikel(ShopGes, sku) != 0) return std::nullopt;
  return WooDelNeuenArtikel(access, ShopGes, id);
}

ShopResult WooDelNeuenArtikel(ShopAccess& access, const TShopGes& ShopGes, int id) {
  RestFrame frame(access, ShopGes);
  // force=true travels in the address (CatalogueTest.CleanUpDeletesWhatNoArticleNamesButKeepsUnkategorisiert).
  frame.SetResource("/products/" + std::to_string(id) + "?force=true");
  frame.SetMethod(Method::DELETE);
  return ResultOf(frame.Execute());
}

ShopResult WooArtikelInPapierkorb(ShopAccess& access, const TShopGes& ShopGes, int id) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/" + std::to_string(id));
  frame.SetMethod(Method::DELETE);
  return ResultOf(frame.Execute());
}

bool ArtikelUnveraendert(const TShopartikel& a, const TWPArtikel& p, const std::string& categoryId, bool withPicture,
                         char decimalSeparator) {
  if (withPicture || categoryId.empty() || p.categoryIds != std::vector<std::string>{categoryId}) return false;
  const auto text = [](bool isName) { return [isName](std::string_view sent) { return StoredText(sent, isName); }; };
  const auto decimal = [decimalSeparator](std::string_view sent) { return StoredDecimal(sent, decimalSeparator); };
  return p.pANR == Sent(a.pANR) && p.stock_status == Lagerstatus(a) &&
         Holds(p.pname, QuoteToApos(a.pname), text(true)) && Holds(p.pbesch, QuoteToApos(a.pbesch), text(false)) &&
         Holds(p.pKbesch, QuoteToApos(a.pKbesch), text(false)) && Holds(p.pgew, a.pgew, decimal) &&
         Holds(p.Hervorheben, a.Hervorheben, StoredFlag) && Holds(p.pPreis, a.pPreis, decimal) &&
         Holds(p.aktionspreis, a.aktionspreis, decimal) &&
         Holds(p.RPOS, a.RPOS.empty() ? std::string("0") : a.RPOS, StoredInteger) &&
         Holds(p.aktionVon, a.aktionVon, StoredDate) && Holds(p.AktionBis, AktionsEnde(a.AktionBis), StoredDate) &&
         Holds(p.pppl, a.pppl, decimal) && Holds(p.flwid, a.flwid, decimal);
}

char WooGetDezimaltrenner(ShopAccess& access, const TShopGes& ShopGes) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/settings/general/woocommerce_price_decimal_sep");
  frame.SetMethod(Method::GET);
  try {
    const RestAnswer answer = frame.Execute();
    const std::string value = answer.json ? platform::MemberTextOf(*answer.json, "value") : std::string();
    return answer.status == 200 && value.size() == 1 ? value[0] : '\0';
  } catch (const JobStop&) {
    throw;
  } catch (const std::exception&) {
    return '\0';  // not known: every price with a "," is sent
  }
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
