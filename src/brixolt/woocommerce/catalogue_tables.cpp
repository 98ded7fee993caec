#include "brixolt/woocommerce/catalogue_tables.h"

#include <stdexcept>
#include <unordered_set>

#include "brixolt/messages.h"
#include "brixolt/woocommerce/response_check.h"
#include "brixolt/woocommerce/shop_result.h"

namespace brixolt {
namespace {

// Row 0 appends; a row past the end makes room for it.
template <typename Row>
Row& RowToFill(int& row, int& total, std::vector<Row>& rows) {
  if (row == 0) row = ++total;
  if (rows.size() <= static_cast<std::size_t>(row)) rows.resize(static_cast<std::size_t>(row) + 1);
  return rows[static_cast<std::size_t>(row)];
}

template <typename Row, typename Field>
bool Find(const std::string& wanted, int total, const std::vector<Row>& rows, Field field, Row& found, int& foundRow) {
  for (int i = 1; i <= total; ++i) {
    const Row& candidate = rows[static_cast<std::size_t>(i)];
    if (candidate.*field == wanted && !candidate.deleted) {
      found = candidate;
      foundRow = i;
      return true;
    }
  }
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\0'; }

}  // namespace

void JsonToKategorie(const platform::JsonValue& object, TWPAllKats& WPAllKats, int row) {
  TWPKategorie& k = RowToFill(row, WPAllKats.total, WPAllKats.Kat);
  k.deleted = false;
  k.id = platform::MemberTextOf(object, "id");
  k.name = platform::MemberTextOf(object, "name");
  k.slug = platform::MemberTextOf(object, "slug");
  k.parent = platform::MemberTextOf(object, "parent");
  k.description = platform::MemberTextOf(object, "description");
  k.display = platform::MemberTextOf(object, "display");
  k.image = platform::MemberTextOf(object, "image");
  k.menu_order = platform::MemberTextOf(object, "menu_order");
  k.count = platform::MemberTextOf(object, "count");
}

void JsonToArtikel(const platform::JsonValue& object, TWPAllArtikel& WPAllArtikel, const TWPAllKats& WPAllKats,
                   int row) {
  TWPArtikel& a = RowToFill(row, WPAllArtikel.total, WPAllArtikel.artikel);
  a.deleted = false;
  a.id = platform::MemberTextOf(object, "id");
  a.pname = platform::MemberTextOf(object, "name");
  a.pANR = platform::MemberTextOf(object, "sku");
  a.stock_status = platform::MemberTextOf(object, "stock_status");
  a.pbesch = platform::MemberTextOf(object, "description");
  a.pKbesch = platform::MemberTextOf(object, "short_description");
  a.pgew = platform::MemberTextOf(object, "weight");
  a.Hervorheben = platform::MemberTextOf(object, "featured");
  a.pPreis = platform::MemberTextOf(object, "regular_price");
  a.aktionspreis = platform::MemberTextOf(object, "sale_price");
  a.aktionVon = platform::MemberTextOf(object, "date_on_sale_from");
  a.AktionBis = platform::MemberTextOf(object, "date_on_sale_to");
  a.RPOS = platform::MemberTextOf(object, "menu_order");

  if (const platform::JsonValue* images = object.Find("images"); images != nullptr && images->IsArray()) {
    for (const platform::JsonValue& image : images->elements()) {
      a.pic = platform::MemberTextOf(image, "src");
      a.pic_name = platform::MemberTextOf(image, "name");
      a.pic_date_modified = platform::MemberTextOf(image, "date_modified");
    }
  }
  if (const platform::JsonValue* dimensions = object.Find("dimensions");
      dimensions != nullptr && dimensions->IsObject()) {
    a.pppl = platform::MemberTextOf(*dimensions, "height");
    a.flwid = platform::MemberTextOf(*dimensions, "width");
  }
  if (const platform::JsonValue* categories = object.Find("categories");
      categories != nullptr && categories->IsArray()) {
    a.categoryIds.clear();
    for (const platform::JsonValue& category : categories->elements()) {
      a.pKat = platform::MemberTextOf(category, "id");
      a.categoryIds.push_back(a.pKat);
      TWPKategorie found;
      int foundRow = 0;
      if (!SucheKatId(a.pKat, WPAllKats, found, foundRow)) continue;
      a.pKat = found.name;
      TWPKategorie parent;
      if (!found.parent.empty() && SucheKatId(found.parent, WPAllKats, parent, foundRow)) {
        a.pHKat = parent.name;
        a.HKPOS = parent.menu_order;
      }
    }
  }
}

ShopResult WooGetKategorien(ShopAccess& access, const TShopGes& ShopGes, TWPAllKats& WPAllKats) {
  TWPAllKats read;
  ShopResult result;
  std::unordered_set<std::string> ids;  // a category made meanwhile may shift one onto the next page
  for (int page = 1;; ++page) {
    RestFrame frame(access, ShopGes);
    frame.SetResource("/products/categories/");
    frame.AddParameter("per_page", std::to_string(kListPageSize));
    if (page > 1) frame.AddParameter("page", std::to_string(page));
    frame.SetMethod(Method::GET);
    const RestAnswer answer = frame.Execute();
    const AnswerCheck check = TestAntwort(answer.Json());
    if (check.status) result.status = check.status;
    if (check.refused) return ResultOfCheck(check, answer.Json());
    const platform::JsonValue& list = platform::ExpectArray(answer.Json(), answer.Json());
    if (page > kMaxListPages && !list.elements().empty()) {
      throw std::runtime_error(std::string(messages::kTooManyCategories));
    }
    for (const platform::JsonValue& category : list.elements()) {
      const platform::JsonValue& object = platform::ExpectObject(category, answer.Json());
      if (!ids.insert(platform::MemberTextOf(object, "id")).second) continue;
      JsonToKategorie(object, read, 0);
    }
    if (list.elements().size() < static_cast<std::size_t>(kListPageSize)) break;
  }
  WPAllKats = std::move(read);
  return result;
}

void WooGetArtikel(ShopAccess& access, const TShopGes& ShopGes, TWPAllArtikel& WPAllArtikel,
                   const TWPAllKats& WPAllKats, int page) {
  if (WPAllArtikel.total != (page - 1) * kListPageSize) return;
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/");
  frame.AddListPage(page, "asc");
  // Descriptions as stored, not as the shop shows them on its pages: an
  // update that would change nothing is found out by comparing with them.
  frame.AddParameter("context", "edit");
  frame.SetMethod(Method::GET);
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& list = ExpectShopList(answer.Json());
  if (page > kMaxListPages && !list.elements().empty()) {
    throw std::runtime_error(std::string(messages::kTooManyProducts));
  }
  int row = (page - 1) * kListPageSize;
  for (const platform::JsonValue& product : list.elements()) {
    WPAllArtikel.total = ++row;
    JsonToArtikel(platform::ExpectObject(product, answer.Json()), WPAllArtikel, WPAllKats, row);
  }
}

std::string ShopTermName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (!IsBlank(c)) {
      out.push_back(c);
    } else if (!out.empty() && out.back() != ' ') {
      out.push_back(' ');
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool SucheKatId(const std::string& id, const TWPAllKats& WPAllKats, TWPKategorie& found, int& row) {
  return Find(id, WPAllKats.total, WPAllKats.Kat, &TWPKategorie::id, found, row);
}

bool SucheKatName(const std::string& name, const TWPAllKats& WPAllKats, TWPKategorie& found, int& row) {
  return Find(ShopTermName(name), WPAllKats.total, WPAllKats.Kat, &TWPKategorie::name, found, row);
}

bool SucheWPArtikel(const std::string& anr, const TWPAllArtikel& WPAllArtikel, TWPArtikel& found, int& row) {
  return Find(anr, WPAllArtikel.total, WPAllArtikel.artikel, &TWPArtikel::pANR, found, row);
}

}  // namespace brixolt
