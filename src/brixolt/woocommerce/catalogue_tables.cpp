#include "brixolt/woocommerce/catalogue_tables.h"

#include <stdexcept>

#include "brixolt/woocommerce/response_check.h"

namespace brixolt {
namespace {

// Row 0 appends; beyond the capacity the table refuses.
int RowToFill(int row, int& total, const char* table) {
  if (row != 0) return row;
  if (total >= kTableRows) {
    throw std::runtime_error(std::string("Die ") + table + " ist voll: mehr als " + std::to_string(kTableRows) +
                             " Einträge passen nicht hinein.");
  }
  return ++total;
}

template <typename Table, typename Row, typename Field>
bool Find(const std::string& wanted, const Table& table, const std::array<Row, kTableRows + 1>& rows, Field field,
          Row& found, int& foundRow) {
  for (int i = 1; i <= table.total; ++i) {
    const Row& candidate = rows[static_cast<std::size_t>(i)];
    if (candidate.*field == wanted) {
      found = candidate;
      foundRow = i;
      return true;
    }
  }
  return false;
}

}  // namespace

void JsonToKategorie(const platform::JsonValue& object, TWPAllKats& WPAllKats, int row) {
  row = RowToFill(row, WPAllKats.total, "Kategorientabelle");
  TWPKategorie& k = WPAllKats.Kat[static_cast<std::size_t>(row)];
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
                   int row, brixolt::Window* window) {
  row = RowToFill(row, WPAllArtikel.total, "Artikeltabelle");
  if (window != nullptr) window->ProcessMessages();
  TWPArtikel& a = WPAllArtikel.artikel[static_cast<std::size_t>(row)];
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
    for (const platform::JsonValue& category : categories->elements()) {
      a.pKat = platform::MemberTextOf(category, "id");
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

int WooGetKategorien(ShopAccess& access, const TShopGes& ShopGes, TWPAllKats& WPAllKats) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/categories/");
  frame.AddParameter("per_page", "100");
  frame.SetMethod(Method::GET);
  const RestAnswer answer = frame.Execute();
  std::string detail;
  if (TestAntwort(answer.Json(), detail, access.LHinw)) return -1;
  const platform::JsonValue& list = platform::ExpectArray(answer.Json(), answer.Json());
  WPAllKats.total = 0;
  int row = 0;
  for (const platform::JsonValue& category : list.elements()) {
    if (row == kTableRows) break;
    WPAllKats.total = ++row;
    JsonToKategorie(platform::ExpectObject(category, answer.Json()), WPAllKats, row);
  }
  return 0;
}

void WooGetArtikel(ShopAccess& access, const TShopGes& ShopGes, TWPAllArtikel& WPAllArtikel,
                   const TWPAllKats& WPAllKats, int page) {
  if (WPAllArtikel.total != (page - 1) * 100) return;
  brixolt::Window& window = access.LHinw.window();
  window.ProcessMessages();
  RestFrame frame(access, ShopGes);
  frame.SetResource("/products/");
  frame.AddParameter("per_page", "100");
  frame.AddParameter("page", std::to_string(page));
  // The shop's default order (by date) mixes products of the same second
  // differently from page to page.
  frame.AddParameter("orderby", "id");
  frame.AddParameter("order", "asc");
  frame.SetMethod(Method::GET);
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& list = platform::ExpectArray(answer.Json(), answer.Json());
  int row = (page - 1) * 100;
  for (const platform::JsonValue& product : list.elements()) {
    if (row == kTableRows) break;
    WPAllArtikel.total = ++row;
    JsonToArtikel(platform::ExpectObject(product, answer.Json()), WPAllArtikel, WPAllKats, row, &window);
  }
}

bool SucheKatId(const std::string& id, const TWPAllKats& WPAllKats, TWPKategorie& found, int& row) {
  return Find(id, WPAllKats, WPAllKats.Kat, &TWPKategorie::id, found, row);
}

bool SucheKatName(const std::string& name, const TWPAllKats& WPAllKats, TWPKategorie& found, int& row) {
  return Find(name, WPAllKats, WPAllKats.Kat, &TWPKategorie::name, found, row);
}

bool SucheWPArtikel(const std::string& anr, const TWPAllArtikel& WPAllArtikel, TWPArtikel& found, int& row) {
  return Find(anr, WPAllArtikel, WPAllArtikel.artikel, &TWPArtikel::pANR, found, row);
}

}  // namespace brixolt
