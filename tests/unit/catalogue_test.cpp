#include <gtest/gtest.h>

#include <memory>

#include "brixolt/messages.h"
#include "brixolt/woocommerce/catalogue_tables.h"
#include "brixolt/woocommerce/category_writes.h"
#include "brixolt/woocommerce/media.h"
#include "brixolt/woocommerce/product_writes.h"
#include "support/fake_transport.h"

namespace brixolt {
namespace {

std::unique_ptr<TWPAllKats> Categories(const char* json) {
  auto table = std::make_unique<TWPAllKats>();
  const auto list = platform::ParseJson(json);
  for (const auto& category : list->elements()) JsonToKategorie(category, *table, 0);
  return table;
}

const char* kCategories = R"([
  {"id":15,"name":"Unkategorisiert","slug":"unkategorisiert","parent":0,"menu_order":0},
  {"id":20,"name":"Frankreich","slug":"frankreich","parent":0,"menu_order":2,"image":null},
  {"id":21,"name":"Rotwein","slug":"rotwein","parent":20,"menu_order":4},
  {"id":22,"name":"Rotwein","slug":"rotwein-2","parent":15,"menu_order":1},
  {"id":23,"name":"Rot &amp; Weiß","slug":"rot-weiss","parent":0,"menu_order":1}
])";

TEST(CatalogueTables, LookupsTakeTheFirstExactMatch) {
  const auto table = Categories(kCategories);
  ASSERT_EQ(table->total, 5);
  EXPECT_TRUE(table->Kat[0].id.empty());
  TWPKategorie found;
  int row = 0;
  EXPECT_TRUE(SucheKatName("Rotwein", *table, found, row));
  EXPECT_EQ(row, 3);
  EXPECT_EQ(found.id, "21");
  EXPECT_EQ(found.image, "");
  EXPECT_TRUE(SucheKatId("20", *table, found, row));
  EXPECT_EQ(found.image, "null");
  row = 0;
  EXPECT_FALSE(SucheKatName("rotwein", *table, found, row));
  EXPECT_EQ(row, 0);
  EXPECT_FALSE(SucheKatId("0", *table, found, row));
}

TEST(CatalogueTables, ProductRowsFollowTheShopsMembers) {
  const auto categories = Categories(kCategories);
  auto products = std::make_unique<TWPAllArtikel>();
  const auto list = platform::ParseJson(R"([
    {"id":10,"name":"Ch\u00e2teau \"Alt\"","sku":"4711","featured":false,"date_on_sale_from":null,"menu_order":3,
     "images":[{"src":"a.jpg","name":"a","date_modified":"2026-12-01T10:00:00"},{"src":"b.jpg"},
               {"src":"c.jpg","name":"c.jpg","date_modified":"2026-12-12T13:40:49"}],"dimensions":{"height":"30","width":"8"},
     "categories":[{"id":22},{"id":21}],"stock_status":"instock"},
    {"id":11,"sku":"4712","images":{"src":"x"},"dimensions":[],"categories":[{"id":99}]},
    {"id":12,"sku":"4713","categories":"keine"}
  ])");
  for (const auto& product : list->elements()) JsonToArtikel(product, *products, *categories, 0);
  ASSERT_EQ(products->total, 3);
  const TWPArtikel& a = products->artikel[1];
  EXPECT_EQ(a.pname, "Château \\Alt\\");
  EXPECT_EQ(a.Hervorheben, "false");
  EXPECT_EQ(a.aktionVon, "null");
  EXPECT_EQ(a.RPOS, "3");
  EXPECT_EQ(a.pic, "c.jpg");  // the last image, with its name and time
  EXPECT_EQ(a.pic_name, "c.jpg");
  EXPECT_EQ(a.pic_date_modified, "2026-12-12T13:40:49");
  EXPECT_EQ(a.pppl, "30");
  EXPECT_EQ(a.flwid, "8");
  EXPECT_EQ(a.pKat, "Rotwein");      // the second category wins
  EXPECT_EQ(a.pHKat, "Frankreich");  // its parent
  EXPECT_EQ(a.HKPOS, "2");
  const TWPArtikel& b = products->artikel[2];
  EXPECT_EQ(b.pic, "");
  EXPECT_EQ(b.pppl, "");
  EXPECT_EQ(b.pKat, "99");  // not in the table: the id stays
  EXPECT_EQ(b.pname, "");   // a missing member is an empty field
  EXPECT_EQ(products->artikel[3].pKat, "");
  TWPArtikel found;
  int row = 0;
  EXPECT_TRUE(SucheWPArtikel("4712", *products, found, row));
  EXPECT_EQ(row, 2);
}

TEST(CatalogueTables, ATableHoldsAShopOfAnySize) {
  auto table = std::make_unique<TWPAllKats>();
  for (int i = 1; i <= 1200; ++i) {
    const auto category = platform::ParseJson(R"({"id":)" + std::to_string(i) + R"(,"name":"K)" + std::to_string(i) + "\"}");
    JsonToKategorie(*category, *table, 0);
  }
  EXPECT_EQ(table->total, 1200);
  TWPKategorie found;
  int row = 0;
  EXPECT_TRUE(SucheKatName("K1200", *table, found, row));
  EXPECT_EQ(row, 1200);
}

// A shop beyond the readers' last page is refused before anything in it is
// changed; one that ends on the last page is read whole.
TEST(CatalogueTables, AShopBeyondTenThousandItemsIsRefusedWhileReading) {
  const auto page = [](int first, int count) {
    std::string items = "[";
    for (int id = first; id < first + count; ++id) {
      items += (id > first ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"name":"K)" +
               std::to_string(id) + "\"}";
    }
    return items + "]";
  };
  const std::string full = page(1, 100);
  testsupport::FakeTransport transport;
  ShopAccess access{transport};
  TShopGes shop;
  shop.host = "http://shop.example/wp-json/wc/v3";
  const auto message = [](const auto& read) {
    try {
      read();
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string("nothing thrown");
  };

  for (int p = 1; p <= kMaxListPages; ++p) transport.Answer(200, page((p - 1) * 100 + 1, 100));
  transport.Answer(200, "[]");
  TWPAllKats categories;
  EXPECT_TRUE(WooGetKategorien(access, shop, categories).Accepted());
  EXPECT_EQ(categories.total, kMaxListPages * kListPageSize);
  for (int p = 1; p <= kMaxListPages + 1; ++p) transport.Answer(200, full);
  TWPAllKats tooMany;
  EXPECT_EQ(message([&] { WooGetKategorien(access, shop, tooMany); }), messages::kTooManyCategories);
  EXPECT_EQ(tooMany.total, 0) << "the table stays as it was";

  TWPAllArtikel products;
  products.total = kMaxListPages * kListPageSize;
  transport.Answer(200, full);
  EXPECT_EQ(message([&] { WooGetArtikel(access, shop, products, categories, kMaxListPages + 1); }),
            messages::kTooManyProducts);

  TWPAllPics pictures;
  pictures.total = kMaxListPages * kListPageSize;
  transport.Answer(200, full);
  EXPECT_EQ(message([&] { WooGetBilder(access, shop, pictures, kMaxListPages + 1); }), messages::kTooManyPictures);
  EXPECT_TRUE(transport.answers.empty());
}

TEST(CatalogueTables, NamesAreComparedAsTheShopStoresThem) {
  const struct {
    std::string name, stored;
  } cases[] = {
      {"Barolo ", "Barolo"},          {" Schaumwein ", "Schaumwein"}, {"Rosé  Wein", "Rosé Wein"},
      {"Cava\t\tBrut", "Cava Brut"}, {"   ", ""},                      {"Rot &amp; Weiß", "Rot &amp; Weiß"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShopTermName(c.name), c.stored) << c.name;

  const auto table = Categories(R"([{"id":30,"name":"Barolo","parent":20,"menu_order":4}])");
  TWPKategorie found;
  int row = 0;
  EXPECT_TRUE(SucheKatName("Barolo ", *table, found, row));
  EXPECT_FALSE(SucheKatName("barolo", *table, found, row));  // still case-sensitive
  bool unchanged = false;
  KatUnveraendert(*table, " Barolo", 20, 4, 0, unchanged);
  EXPECT_TRUE(unchanged);
  auto shop = std::make_unique<TShopGes>();
  shop->total = 1;
  shop->artikel[1].pKat = "Barolo  ";
  EXPECT_EQ(KatBenutzt(*shop, "Barolo"), 1);
  EXPECT_EQ(KatBenutzt(*shop, ""), 0);  // an article without category uses none
}

TEST(CategoryWrites, UpdateBodyAndUnchangedTest) {
  EXPECT_EQ(KategorieBody("Frankreich", 0, 7, 2),
            "{    \"name\":\"Frankreich\", \"parent\":\"0\"  , \"slug\":\"Frankreich\"  , \"menu_order\":\"2\" }");
  EXPECT_EQ(KategorieBody("Rotwein", 15, 4, 9),
            "{    \"name\":\"Rotwein\", \"parent\":\"15\"  , \"slug\":\"Rotwein\"  , \"menu_order\":\"4\" }");
  EXPECT_EQ(KategorieBody("a\\b\tc", 0, 0, 0),
            "{    \"name\":\"a\\\\b\\tc\", \"parent\":\"0\"  , \"slug\":\"a\\\\b\\tc\"  , \"menu_order\":\"0\" }");

  const auto table = Categories(kCategories);
  const struct {
    std::string name;
    int parent, katPos, hKatPos;
    bool unchanged;
  } cases[] = {
      {"Frankreich", 0, 9, 2, true},  {"Frankreich", 0, 2, 3, false}, {"Rotwein", 20, 4, 0, true},
      {"Rotwein", 15, 1, 0, false},   {"Rotwein", 20, 5, 4, false},   {"Neu", 0, 0, 0, false},
      {"frankreich", 0, 9, 2, false},
  };
  for (const auto& c : cases) {
    bool unchanged = !c.unchanged;
    KatUnveraendert(*table, c.name, c.parent, c.katPos, c.hKatPos, unchanged);
    EXPECT_EQ(unchanged, c.unchanged) << c.name << " " << c.parent;
  }
}

TEST(CategoryWrites, InUseByEitherCategoryField) {
  auto shop = std::make_unique<TShopGes>();
  shop->total = 2;
  shop->artikel[1].pKat = "Rotwein";
  shop->artikel[1].pHKat = "Frankreich";
  shop->artikel[2].pKat = "Weißwein";
  EXPECT_EQ(KatBenutzt(*shop, "Rotwein"), 1);
  EXPECT_EQ(KatBenutzt(*shop, "Frankreich"), 1);
  EXPECT_EQ(KatBenutzt(*shop, "Weißwein"), 2);
  EXPECT_EQ(KatBenutzt(*shop, "weißwein"), 0);
  shop->artikel[0].pKat = "Unbenutzt";  // row 0 is never an article
  EXPECT_EQ(KatBenutzt(*shop, "Unbenutzt"), 0);
}

TEST(ProductWrites, BodyPiecesInOrder) {
  const auto categories = Categories(kCategories);
  TShopartikel a;
  a.pANR = "4711";
  a.pname = "Riesling \"Alte Reben\" AUSVERKAUFT";
  a.pbesch = "Zeile 1\r\nZeile 2";
  a.pKbesch = "kurz";
  a.pgew = "0,75";
  a.Hervorheben = "true";
  a.pPreis = "12,50";
  a.aktionspreis = "9,90";
  a.aktionVon = "2026-12-01";
  a.AktionBis = "2026-12-31";
  a.pic = "https://bilder.example/4711.jpg";
  a.pKat = "Rotwein";
  a.pppl = "30";
  a.flwid = "8";
  const std::string withPicture = ArtikelBody(a, *categories, false);
  EXPECT_EQ(withPicture,
            " { \"sku\": \"4711\",\r\n"
            " \"name\": \"Riesling Alte Reben AUSVERKAUFT\",\r\n"
            "\"slug\": \"\",\r\n"
            "\"stock_status\": \"outofstock\",\r\n"
            " \"description\": \"Zeile 1\\r\\nZeile 2\",\r\n\r\n"
            " \"short_description\": \"kurz\",\r\n"
            " \"weight\": \"0,75\",\r\n"
            " \"featured\": \"true\",\r\n"
            " \"regular_price\": \"12,50\",\r\n"
            " \"sale_price\": \"9,90\",\r\n"
            " \"menu_order\": \"0\",\r\n"
            " \"date_on_sale_from\": \"2026-12-01\",\r\n"
            " \"date_on_sale_to\": \"2026-12-31T23:59:59\",\r\n"
            "  \"images\":   [   {   \"src\": \"https://bilder.example/4711.jpg\"    }   ]  ,"
            "  \"categories\":   [ {\"id\" : 21}]  ,\r\n"
            " \"dimensions\": {  \"height\": \"30\", \"width\": \"8\"   }  } ");
  EXPECT_TRUE(platform::ParseJson(withPicture).has_value());

  const std::string withoutPicture = ArtikelBody(a, *categories, true);
  EXPECT_EQ(withoutPicture.find("images"), std::string::npos);
  a.pname = "Riesling ausverkauft";
  a.RPOS = "7";
  const std::string inStock = ArtikelBody(a, *categories, false);
  EXPECT_NE(inStock.find("\"stock_status\": \"instock\""), std::string::npos);
  EXPECT_NE(inStock.find("\"menu_order\": \"7\""), std::string::npos);
}

TEST(ProductWrites, CategoryIdFromTheTableElseFromTheCategoryPass) {
  const auto categories = Categories(kCategories);
  TShopartikel a;
  const struct {
    std::string pKat;
    int katid;  // what the category pass got
    std::string piece;
  } cases[] = {
      {"Rotwein", 0, "[ {\"id\" : 21}]"},
      {"Rotwein", 99, "[ {\"id\" : 21}]"},     // the first row of that name still wins
      {"Barolo ", 57, "[ {\"id\" : 57}]"},     // stored by the shop as "Barolo"
      {"Unbekannt", 0, "[ {\"id\" : }]"},     // refused by the shop: the body fails and says so
      {"", 33, "[ {\"id\" : 33}]"},            // no category of its own: its main category
      {"", 0, "[ ]"},                           // neither: the shop's default category
  };
  for (const auto& c : cases) {
    a.pKat = c.pKat;
    EXPECT_NE(ArtikelBody(a, *categories, false, c.katid).find("  \"categories\":   " + c.piece + "  ,\r\n"),
              std::string::npos)
        << c.pKat << " " << c.katid;
  }
}

TEST(ProductWrites, AnOfferLastsToTheEndOfItsLastDay) {
  const struct {
    std::string AktionBis, sent;
  } cases[] = {
      {"2026-12-13", "2026-12-13T23:59:59"},
      {"2026-12-13T12:00:00", "2026-12-13T12:00:00"},
      {"2026-12-13 08:00", "2026-12-13 08:00"},
      {"", ""},
      {"13.12.2026", "13.12.2026"},
      {"2026-1-130", "2026-1-130"},
  };
  for (const auto& c : cases) EXPECT_EQ(AktionsEnde(c.AktionBis), c.sent) << c.AktionBis;
}

TEST(ProductWrites, ArticleLookupIsExact) {
  auto shop = std::make_unique<TShopGes>();
  shop->total = 2;
  shop->artikel[1].pANR = "A-1";
  shop->artikel[2].pANR = "a-1";
  EXPECT_EQ(SucheShopartikel(*shop, "a-1"), 2);
  EXPECT_EQ(SucheShopartikel(*shop, "A-2"), 0);
}

}  // namespace
}  // namespace brixolt
