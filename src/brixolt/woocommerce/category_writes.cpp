#include "brixolt/woocommerce/category_writes.h"

#include "brixolt/woocommerce/convert.h"
#include "brixolt/woocommerce/numbers.h"
#include "brixolt/woocommerce/response_check.h"

namespace brixolt {
namespace {

constexpr const char* kJsonUtf8 = "application/json; charset=UTF-8";

std::string JsonTextOf(const platform::JsonValue& object, const char* name) {
  const platform::JsonValue* value = object.Find(name);
  return value != nullptr ? platform::JsonText(*value) : std::string();
}

int IdOf(const platform::JsonValue& reply) {
  return ToInt(platform::MemberTextOf(reply, "id"), "Kategorie-Id");
}

int Position(int parentId, int KatPOS, int HKatPOS) { return parentId != 0 ? KatPOS : HKatPOS; }

}  // namespace

std::string KategorieBody(const std::string& name, int parentId, int KatPOS, int HKatPOS) {
  const std::string escaped = JsonEscapeControls(name);
  return "{    \"name\":\"" + escaped +
         (parentId == 0 ? std::string("\", \"parent\":\"0") : "\", \"parent\":\"" + std::to_string(parentId)) +
         "\"  , \"slug\":\"" + escaped + "\"  , \"menu_order\":\"" +
         std::to_string(Position(parentId, KatPOS, HKatPOS)) + "\" }";
}

ShopResult WooPostKategorie(ShopAccess& access, const TShopGes& ShopGes, const std::string& name, int parentId,
                            KategorieErgebnis& result) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/categories/");
  frame.AddParameter("Content-Type", kJsonUtf8, ParamKind::Header);
  frame.AddParameter("name", Utf8Kurz(name));
  if (parentId != 0) frame.AddParameter("parent", std::to_string(parentId));
  frame.SetMethod(Method::POST);
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& reply = platform::ExpectObject(answer.Json(), answer.Json());
  result.unveraendert = false;
  const AnswerCheck check = TestAntwort(reply);
  ShopResult made = ResultOfCheck(check, reply);
  result.Katnam.clear();
  result.katslug.clear();
  if (!check.refused) {
    result.katid = IdOf(reply);
    result.Katnam = JsonTextOf(reply, "name");
    result.katslug = JsonTextOf(reply, "slug");
  } else if (check.detail.empty()) {
    result.katid = 0;
    made.verdict = ShopResult::Verdict::Accepted;
  } else if (const auto existing = TryToInt(check.detail)) {
    // The category exists already: its id is the detail.
    result.katid = *existing;
    made.verdict = ShopResult::Verdict::Accepted;
  }
  return made;
}

ShopResult WooPutKategorie(ShopAccess& access, const TShopGes& ShopGes, TWPAllKats& WPAllKats, const std::string& name,
                           int parentId, int KatPOS, int HKatPOS, KategorieErgebnis& result) {
  if (result.unveraendert) return {};
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/categories/" + std::to_string(result.katid));
  frame.AddBody(KategorieBody(name, parentId, KatPOS, HKatPOS), "application/json");
  frame.SetMethod(Method::PUT);
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& reply = platform::ExpectObject(answer.Json(), answer.Json());
  const AnswerCheck check = TestAntwort(reply);
  const ShopResult updated = ResultOfCheck(check, reply);
  if (check.refused) {
    result.katid = 0;
    result.Katnam.clear();
    result.katslug.clear();
    return updated;
  }
  result.katid = IdOf(reply);
  result.Katnam = JsonTextOf(reply, "name");
  result.katslug = JsonTextOf(reply, "slug");
  TWPKategorie found;
  int row = 0;
  SucheKatId(std::to_string(result.katid), WPAllKats, found, row);
  JsonToKategorie(reply, WPAllKats, row);
  return updated;
}

std::optional<ShopResult> WooDelKategorie(ShopAccess& access, const TShopGes& ShopGes, const std::string& name,
                                          int id) {
  if (KatBenutzt(ShopGes, name) != 0 || name == "Unkategorisiert") return std::nullopt;
  RestFrame frame(access, ShopGes);
  // The shop sees force=true only in the address (CatalogueTest.CleanUpDeletesWhatNoArticleNamesButKeepsUnkategorisiert).
  frame.SetResource("/products/categories/" + std::to_string(id) + "?force=true");
  frame.SetMethod(Method::DELETE);
  return ResultOf(frame.Execute());
}

void KatUnveraendert(const TWPAllKats& WPAllKats, const std::string& name, int parentId, int KatPOS, int HKatPOS,
                     bool& unveraendert) {
  unveraendert = true;
  TWPKategorie row;
  int rowNumber = 0;
  SucheKatName(name, WPAllKats, row, rowNumber);
  if (row.name != ShopTermName(name) || row.parent != std::to_string(parentId) ||
      row.menu_order != std::to_string(Position(parentId, KatPOS, HKatPOS))) {
    unveraendert = false;
  }
}

int KatBenutzt(const TShopGes& ShopGes, const std::string& name) {
  const std::string stored = ShopTermName(name);
  if (stored.empty()) return 0;
  for (int i = 1; i <= ShopGes.total; ++i) {
    const TShopartikel& a = ShopGes.artikel[static_cast<std::size_t>(i)];
    if (ShopTermName(a.pKat) == stored || ShopTermName(a.pHKat) == stored) return i;
  }
  return 0;
}

}  // namespace brixolt
