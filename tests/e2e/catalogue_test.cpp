// The catalogue upload through the real program, against the test shop's
// state and its log of what arrived on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "job_writer.h"
#include "support/jpeg.h"
#include "support/shop_job.h"
#include "testshop/tls_cert.h"

namespace {

using jobwriter::Article;
using testshop::Json;

class CatalogueTest : public testsupport::ShopJobTest {
 protected:
  using ShopJobTest::ShopJobTest;

  testsupport::ProgramResult Upload(const std::vector<Article>& articles,
                                    std::vector<std::pair<std::string, std::string>> env = {}) {
    WriteJob("artikel1.txt", {shop.WcBase(), ConsumerKey(), ConsumerSecret(), "PRODAnl",
                              jobwriter::ArticleBlocks(articles)});
    return Brixolt(folder.File("artikel|||.txt"), std::move(env));
  }

  // Every journal the runs left in the test's folder, one after the other.
  std::string Journal() const {
    std::string journals;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("brixolt"))) {
      journals += testsupport::ReadAll(entry.path().string()).value_or("");
    }
    return journals;
  }

  static Article Wine(std::string anr, std::string main, std::string sub) {
    Article a;
    a.pANR = std::move(anr);
    a.pname = "Wein " + a.pANR;
    a.pPreis = "12.50";
    a.pHKat = std::move(main);
    a.pKat = std::move(sub);
    a.HKPOS = "1";
    a.KPOS = "2";
    return a;
  }

  // Requests that change the shop, as "METHOD target".
  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    for (const auto& r : shop.Log()) {
      if (r.method != "GET") writes.push_back(r.method + " " + r.target);
    }
    return writes;
  }

  Json Category(const std::string& name) const {
    for (const auto& c : shop.Categories()) {
      if (c["name"] == name) return c;
    }
    return nullptr;
  }

  Json ProductBySku(const std::string& sku) const {
    for (const auto& p : shop.Products()) {
      if (p["sku"] == sku) return p;
    }
    return nullptr;
  }
};

TEST_F(CatalogueTest, NewCategoriesCostACreationAndAnUpdateWithTheExactBody) {
  const auto result = Upload({Wine("4711", "Frankreich", "Rotwein")});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Outcome(), "OK\r\n");
  const auto log = shop.Log();
  // The paths end in "/", which never reaches the wire.
  EXPECT_EQ(log.at(0).target, "/wp-json/wc/v3/products/categories?per_page=100");
  EXPECT_EQ(log.at(1).target, "/wp-json/wc/v3/products?per_page=100&page=1&orderby=id&order=asc&context=edit");
  std::vector<std::string> bodies;
  for (const auto& r : log) {
    if (r.target.starts_with("/wp-json/wc/v3/products/categories") && r.method != "GET") bodies.push_back(r.method + " " + r.body);
  }
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(bodies[0], "POST name=Frankreich");
  EXPECT_EQ(bodies[1], "PUT {    \"name\":\"Frankreich\", \"parent\":\"0\"  , \"slug\":\"Frankreich\"  , \"menu_order\":\"1\" }");
  const Json main = Category("Frankreich");
  ASSERT_FALSE(main.is_null());
  const std::string mainId = std::to_string(main["id"].get<long long>());
  EXPECT_EQ(bodies[2], "POST name=Rotwein&parent=" + mainId);
  EXPECT_EQ(bodies[3], "PUT {    \"name\":\"Rotwein\", \"parent\":\"" + mainId +
                           "\"  , \"slug\":\"Rotwein\"  , \"menu_order\":\"2\" }");
  for (const auto& r : log) {
    if (r.method == "POST") {
      EXPECT_EQ(r.Header("Content-Type"),
                (std::vector<std::string>{"application/x-www-form-urlencoded", "application%2Fjson%3B%20charset%3DUTF-8"}));
    }
  }
  const Json product = ProductBySku("4711");
  ASSERT_FALSE(product.is_null());
  EXPECT_EQ(product["name"], "Wein 4711");
  EXPECT_EQ(product["categories"][0]["id"], Category("Rotwein")["id"]);
}

TEST_F(CatalogueTest, TextsOutsideAsciiTravelAsUtf8) {
  Article a = Wine("4711", "Österreich", "Weißwein");
  a.pname = "Grüner Veltliner";
  ASSERT_EQ(Upload({a}).exitCode, 0);
  std::vector<std::string> bodies;
  for (const auto& r : shop.Log()) bodies.push_back(r.method + " " + r.body);
  EXPECT_NE(std::find(bodies.begin(), bodies.end(), "POST name=%C3%96sterreich"), bodies.end());
  const auto product = std::find_if(bodies.begin(), bodies.end(), [](const std::string& b) {
    return b.starts_with("PUT  {") && b.find("\"name\": \"Gr\xC3\xBCner Veltliner\"") != std::string::npos;
  });
  EXPECT_NE(product, bodies.end());
  EXPECT_EQ(ProductBySku("4711")["name"], "Grüner Veltliner");
  EXPECT_EQ(Category("Weißwein")["slug"], "wei%c3%9fwein");  // as the real shop makes it from the sent slug
}

TEST_F(CatalogueTest, AnUnchangedCategoryAndProductCostNoRequest) {
  ASSERT_EQ(Upload({Wine("4711", "Frankreich", "Rotwein")}).exitCode, 0);
  shop.ClearLog();
  ASSERT_EQ(Upload({Wine("4711", "Frankreich", "Rotwein")}).exitCode, 0);
  EXPECT_EQ(Writes(), std::vector<std::string>{});
}

TEST_F(CatalogueTest, ASharedSubCategoryMovesUnderTheSecondMainCategory) {
  const auto result = Upload({Wine("1", "Frankreich", "Rotwein"), Wine("2", "Italien", "Rotwein")});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  const Json red = Category("Rotwein");
  ASSERT_FALSE(red.is_null());
  EXPECT_EQ(red["parent"], Category("Italien")["id"]);
  EXPECT_EQ(ProductBySku("1")["categories"][0]["id"], red["id"]);
  EXPECT_EQ(ProductBySku("2")["categories"][0]["id"], red["id"]);
  const Json categories = shop.Categories();
  const auto count = std::count_if(categories.begin(), categories.end(),
                                   [](const Json& c) { return c["name"] == "Rotwein"; });
  EXPECT_EQ(count, 1);
}

TEST_F(CatalogueTest, CleanUpDeletesWhatNoArticleNamesButKeepsUnkategorisiert) {
  shop.Seed(Json::parse(R"({
    "categories":[{"id":15,"name":"Unkategorisiert","parent":0},{"id":30,"name":"Alt","parent":0},
                  {"id":31,"name":"Frankreich","parent":0,"menu_order":1}],
    "products":[{"id":40,"name":"Alt","sku":"9999"},{"id":41,"name":"Klein","sku":"a-1"}]})"));
  const auto result = Upload({Wine("A-1", "Frankreich", "Rotwein"), Wine("4712", "Frankreich", "Rotwein")});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  const auto writes = Writes();
  EXPECT_NE(std::find(writes.begin(), writes.end(), "DELETE /wp-json/wc/v3/products/categories/30?force=true"), writes.end());
  EXPECT_NE(std::find(writes.begin(), writes.end(), "DELETE /wp-json/wc/v3/products/40?force=true"), writes.end());
  // Only the letter case differs: deleted, and created anew.
  EXPECT_NE(std::find(writes.begin(), writes.end(), "DELETE /wp-json/wc/v3/products/41?force=true"), writes.end());
  EXPECT_TRUE(Category("Alt").is_null());
  EXPECT_FALSE(Category("Unkategorisiert").is_null());
  EXPECT_FALSE(Category("Frankreich").is_null());
  EXPECT_FALSE(ProductBySku("A-1").is_null());
  EXPECT_TRUE(ProductBySku("a-1").is_null());
}

// The upload goes on past a refused deletion; whoever reads the journal
// later learns what stayed and why.
TEST_F(CatalogueTest, ARefusedDeletionOfTheCleanUpIsWrittenToTheJournal) {
  shop.Seed(Json::parse(R"({"categories":[{"id":15,"name":"Unkategorisiert"},{"id":30,"name":"Alt"}],
                           "products":[{"id":40,"name":"Alt","sku":"alt"},{"id":41,"name":"Weg","sku":"weg"}]})"));
  shop.InjectFault({"DELETE", "/wp-json/wc/v3/products/40",
                    testshop::Fault::ErrorObject(401, R"({"code":"woocommerce_rest_cannot_delete","message":"Das kann leider nicht gel\u00f6scht werden.","data":{"status":401}})")});
  const auto result = Upload({Wine("1", "Frankreich", "Rotwein"), Wine("2", "Frankreich", "Rotwein")},
                             {{testsupport::kStateVariable, folder.path()}});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Outcome(), "OK\r\n");
  const std::string journal = Journal();
  EXPECT_NE(journal.find("Hinweis: Der Shop hat das L\xC3\xB6schen des Artikels \xE2\x80\x9E" "alt\xE2\x80\x9C (Id 40) abgelehnt: "
                         "Das kann leider nicht gel\xC3\xB6scht werden. (woocommerce_rest_cannot_delete)"),
            std::string::npos) << journal;
  EXPECT_NE(journal.find("Antwort auf DELETE /wp-json/wc/v3/products/40?force=true"), std::string::npos);
  EXPECT_NE(journal.find("Hinweis: Aufr\xC3\xA4umen: 1 Kategorien und 1 Artikel gel\xC3\xB6scht, 1 L\xC3\xB6schungen vom Shop abgelehnt."),
            std::string::npos);
}

TEST_F(CatalogueTest, ASingleArticleJobDeletesNothing) {
  shop.Seed(Json::parse(R"({"categories":[{"id":30,"name":"Alt","parent":0}],"products":[{"id":40,"name":"Alt","sku":"9999"}]})"));
  ASSERT_EQ(Upload({Wine("4711", "Frankreich", "Rotwein")}).exitCode, 0);
  for (const auto& w : Writes()) EXPECT_FALSE(w.starts_with("DELETE")) << w;
}

TEST_F(CatalogueTest, AJobWithoutArticlesDeletesNothingAndEndsWithError) {
  shop.Seed(Json::parse(R"({"categories":[{"id":30,"name":"Alt","parent":0}],"products":[{"id":40,"name":"Alt","sku":"9999"}]})"));
  const auto result = Brixolt(TextJob("PRODAnl"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Outcome(), "ERROR\r\n");
  EXPECT_TRUE(Writes().empty());
  EXPECT_NE(result.standardError.find("ERROR Die Übertragung enthält keine Artikel"), std::string::npos);
}

TEST_F(CatalogueTest, APictureUploadErrorLeadsToOneRetryWithoutTheImage) {
  Article broken = Wine("4711", "Frankreich", "Rotwein");
  broken.pic = "http://127.0.0.1:1/fehlt.jpg";
  const auto result = Upload({broken, Wine("4712", "Frankreich", "Rotwein")});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  const auto updates = testsupport::ProductRequests(shop, "PUT");
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_NE(updates[0].body.find("\"images\""), std::string::npos);
  EXPECT_EQ(updates[1].body.find("\"images\""), std::string::npos);
  EXPECT_FALSE(ProductBySku("4711").is_null());
  EXPECT_EQ(Outcome(), "OK\r\n");

  // The refusal of the picture stays on the status line until the next
  // article replaces it; as the last article it decides the outcome.
  shop.ClearLog();
  const auto last = Upload({Wine("4712", "Frankreich", "Rotwein"), broken});
  EXPECT_EQ(last.exitCode, 1);
  EXPECT_EQ(Outcome(), "ERROR\r\n");
}

TEST_F(CatalogueTest, AProductPictureIsFetchedOnceAndNotOnEveryUpload) {
  // The merchant's pictures reach the shop first, one of them a camera-size one.
  const std::string small = folder.File("4711.jpg"), big = folder.File("zz9003.jpg");
  testsupport::WriteAll(small, testsupport::MakeJpeg({16, 16, 90}));
  testsupport::WriteAll(big, testsupport::MakeJpeg({3000, 2000, 90}));
  const auto& o = shop.GetOptions();
  WriteJob("auftrag.txt", {shop.WpBase(), o.wpUser, o.applicationPassword, "PICSUpl",
                           jobwriter::TextBlock("|" + small + ">2019-05-03 14:22:10|" + big + ">2019-05-03 14:22:10\r\n")});
  ASSERT_EQ(Brixolt(folder.File("auftrag.txt")).exitCode, 0);
  std::vector<std::string> addresses;  // the shop's placeholder picture aside
  for (const auto& media : shop.Media()) {
    const std::string address = media["source_url"].get<std::string>();
    if (address.find("woocommerce-placeholder") == std::string::npos) addresses.push_back(address);
  }
  const std::size_t library = shop.Media().size();
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_TRUE(addresses[1].ends_with("/zz9003-scaled.jpg")) << addresses[1];

  Article first = Wine("4711", "Frankreich", "Rotwein"), second = Wine("4712", "Frankreich", "Rotwein");
  first.pic = addresses[0];
  first.picPath = small + ">2019-05-03 14:22:10";
  second.pic = addresses[1].substr(0, addresses[1].size() - std::string("-scaled.jpg").size()) + ".jpg";
  second.picPath = big + ">2019-05-03 14:22:10";
  const auto productBodies = [this] {
    std::vector<std::string> bodies;
    for (const auto& r : testsupport::ProductRequests(shop, "PUT")) bodies.push_back(r.body);
    return bodies;
  };
  const auto shownFile = [this](const std::string& sku) {
    const std::string src = ProductBySku(sku)["images"].back()["src"].get<std::string>();
    return src.substr(src.rfind('/') + 1);
  };

  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    shop.ClearLog();
    const auto result = Upload({first, second});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(Outcome(), "OK\r\n");
    // Only the first upload names the pictures; later ones find nothing to change.
    const auto bodies = productBodies();
    ASSERT_EQ(bodies.size(), run == 1 ? 2u : 0u);
    for (const auto& body : bodies) EXPECT_NE(body.find("\"images\""), std::string::npos) << body;
    // The shop stored each picture once more, under its next copy name.
    EXPECT_EQ(shop.Media().size(), library + 2);
    EXPECT_EQ(shownFile("4711"), "4711-1.jpg");
    EXPECT_EQ(shownFile("4712"), "zz9003-1-scaled.jpg");
  }

  // A picture changed since the shop fetched it is named again.
  shop.ClearLog();
  first.picPath = small + ">2099-01-01 00:00:00";
  ASSERT_EQ(Upload({first, second}).exitCode, 0);
  const auto bodies = productBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("\"images\""), std::string::npos);
  EXPECT_EQ(shownFile("4711"), "4711-2.jpg");
}

TEST_F(CatalogueTest, TheFirstRefusedProductStopsThePassWithoutOutcome) {
  // Two category updates come first; the third PUT is the first product's.
  shop.InjectFault({"PUT", "/wp-json/wc/v3/products/",
                    testshop::Fault::ErrorObject(400, R"({"code":"product_invalid_sku","message":"Ung\u00fcltige oder doppelte Artikelnummer.","data":{"status":400,"resource_id":40,"unique_sku":"A"}})"),
                    3});
  const auto result = Upload({Wine("A", "Frankreich", "Rotwein"), Wine("B", "Frankreich", "Rotwein"),
                              Wine("C", "Frankreich", "Rotwein")});
  EXPECT_EQ(result.exitCode, 1) << result.standardError;
  EXPECT_FALSE(Outcome().has_value());
  EXPECT_NE(result.standardError.find("ERROR {\"code\":\"product_invalid_sku\""), std::string::npos) << result.standardError;
  EXPECT_EQ(testsupport::ProductRequests(shop, "PUT").size(), 1u);
}

// A new article is made with its number as name, then sent in full; when
// the shop refuses that, nothing of it may stay in the shop.
TEST_F(CatalogueTest, ANewProductTheShopRefusesIsDeletedAgain) {
  Article badPosition = Wine("N-17", "Frankreich", "Rotwein");
  badPosition.RPOS = "abc";
  Article badFeatured = Wine("N-17", "Frankreich", "Rotwein");
  badFeatured.Hervorheben = "ja";
  const struct {
    const char* name;
    Article article;
    std::optional<testshop::FaultRule> fault;
    std::string shown;
  } cases[] = {
      {"menu_order", badPosition, std::nullopt,
       "ERROR Artikel \xE2\x80\x9EN-17\xE2\x80\x9C: menu_order ist nicht vom Typ integer. (rest_invalid_param)\n"},
      {"featured", badFeatured, std::nullopt,
       "ERROR Artikel \xE2\x80\x9EN-17\xE2\x80\x9C: featured ist nicht vom Typ boolean. (rest_invalid_param)\n"},
      // Categories and A-1 are in place and unchanged by now: the only
      // product PUT is N-17's.
      {"database gone", Wine("N-17", "Frankreich", "Rotwein"),
       testshop::FaultRule{"PUT", "/wp-json/wc/v3/products/", testshop::Fault::Html500(), 1},
       "Der Shop antwortet mit HTTP-Status 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shop.ClearFaults();
    if (c.fault) shop.InjectFault(*c.fault);
    const auto result = Upload({Wine("A-1", "Frankreich", "Rotwein"), c.article});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(Outcome().has_value());
    EXPECT_NE(result.standardError.find(c.shown), std::string::npos) << result.standardError;
    for (const auto& p : shop.Products()) {
      EXPECT_NE(p["name"], "N-17");
      EXPECT_NE(p["sku"], "N-17");
    }
    EXPECT_FALSE(ProductBySku("A-1").is_null());  // an article the shop took stays
  }
}

// A product moved to the trash and restored after the upload had made a new
// one: the shop then refuses every update of that number.
TEST_F(CatalogueTest, OfTwoShopProductsWithOneNumberTheOlderStaysAndTheOtherGoesToTheTrash) {
  shop.Seed(Json::parse(R"({"categories":[{"id":15,"name":"Unkategorisiert"}],"products":[
      {"id":40,"name":"Alt","sku":"4711"},{"id":41,"name":"Neu","sku":"4711"},{"id":42,"name":"X","sku":"4712"}]})"));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    shop.ClearLog();
    const auto result = Upload({Wine("4711", "Frankreich", "Rotwein"), Wine("4712", "Frankreich", "Rotwein")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(Outcome(), "OK\r\n");
    std::vector<std::string> productWrites;
    for (const auto& r : testsupport::ProductRequests(shop)) productWrites.push_back(r.method + " " + r.target);
    if (run == 1) {
      EXPECT_EQ(productWrites, (std::vector<std::string>{"DELETE /wp-json/wc/v3/products/41", "PUT /wp-json/wc/v3/products/40",
                                                         "PUT /wp-json/wc/v3/products/42"}));
      EXPECT_NE(result.standardError.find("verschiebe doppelten Artikel 4711 (Id 41) in den Papierkorb"), std::string::npos);
    } else {
      EXPECT_EQ(productWrites, std::vector<std::string>{});  // nothing left to change
    }
    for (const auto& p : shop.Products()) EXPECT_EQ(p["status"], p["id"] == 41 ? "trash" : "publish") << p["id"];
  }
}

TEST_F(CatalogueTest, AnArticleNumberTwiceInOneJobMakesOneProductWithTheFirstArticlesData) {
  Article second = Wine("4711", "Italien", "Weißwein");
  second.pname = "Anderer Name";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    shop.ClearLog();
    const auto result = Upload({Wine("4711", "Frankreich", "Rotwein"), second}, {{testsupport::kStateVariable, folder.path()}});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(Outcome(), "OK\r\n");
    int creates = 0;
    for (const auto& w : Writes()) creates += w == "POST /wp-json/wc/v3/products";
    EXPECT_EQ(creates, run == 1 ? 1 : 0);
    ASSERT_EQ(shop.Products().size(), 1u);
    EXPECT_EQ(ProductBySku("4711")["name"], "Wein 4711");
    EXPECT_EQ(ProductBySku("4711")["categories"][0]["name"], "Rotwein");
  }
  EXPECT_NE(Journal().find("Hinweis: Die Artikelnummer \xE2\x80\x9E" "4711\xE2\x80\x9C steht mehrfach in der \xC3\x9C" "bertragung"),
            std::string::npos);
}

TEST_F(CatalogueTest, CategoryNamesWithBlanksAtTheirEndsAreNeitherDeletedNorMadeAgain) {
  const std::vector<Article> articles = {Wine("1", " Schaumwein ", "Cava "), Wine("2", " Schaumwein ", "Sekt")};
  ASSERT_EQ(Upload(articles).exitCode, 0);
  shop.ClearLog();
  const auto result = Upload(articles);
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  for (const auto& w : Writes()) EXPECT_FALSE(w.find("/products/categories") != std::string::npos) << w;
  EXPECT_EQ(ProductBySku("1")["categories"][0]["name"], "Cava");
}

TEST_F(CatalogueTest, AnOfferLastsToTheEndOfItsLastDay) {
  Article offer = Wine("4711", "Frankreich", "Rotwein");
  offer.aktionspreis = "9.90";
  offer.aktionVon = "2026-12-01";
  offer.AktionBis = "2026-12-13";
  ASSERT_EQ(Upload({offer}).exitCode, 0);
  EXPECT_EQ(ProductBySku("4711")["date_on_sale_from"], "2026-12-01T00:00:00");
  EXPECT_EQ(ProductBySku("4711")["date_on_sale_to"], "2026-12-13T23:59:59");
}

// The shop takes no category without a name: such an article goes into its
// main category, or without one into the shop's default category.
TEST_F(CatalogueTest, AnArticleWithoutSubCategoryGoesIntoItsMainCategory) {
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    shop.ClearLog();
    const auto result = Upload({Wine("4711", "Frankreich", ""), Wine("4712", "", " "), Wine("4713", "Italien", "Rotwein")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(Outcome(), "OK\r\n");
    for (const auto& r : shop.Log()) EXPECT_FALSE(r.method == "POST" && r.body == "name=") << r.target;
    const Json main = Category("Frankreich");
    ASSERT_FALSE(main.is_null());
    EXPECT_EQ(ProductBySku("4711")["categories"][0]["id"], main["id"]);
    EXPECT_EQ(ProductBySku("4712")["categories"][0]["name"], "Unkategorisiert");
    EXPECT_EQ(ProductBySku("4713")["categories"][0]["name"], "Rotwein");
    EXPECT_EQ(shop.Categories().size(), 4u);  // Unkategorisiert, Frankreich, Italien, Rotwein
  }
}

TEST_F(CatalogueTest, CtrlCDuringTheCategoryPassWritesAbgebrochen) {
  shop.InjectFault({"PUT", "/wp-json/wc/v3/products/categories", testshop::Fault::Slow(std::chrono::milliseconds(300))});
  testsupport::ProgramRun run{testsupport::BinaryPath("brixolt"), {"-fn:=" + folder.File("artikel|||.txt")}};
  WriteJob("artikel1.txt", {shop.WcBase(), ConsumerKey(), ConsumerSecret(), "PRODAnl",
                            jobwriter::ArticleBlocks({Wine("1", "Frankreich", "Rotwein"), Wine("2", "Italien", "Weißwein")})});
  run.interruptWhenErrorShows = "bearbeite Kat. Frankreich";
  const auto result = testsupport::Run(run);
  EXPECT_EQ(result.exitCode, 1) << result.standardError;
  EXPECT_EQ(Outcome(), "ERROR abgebrochen\r\n");
  EXPECT_TRUE(testsupport::ProductRequests(shop, "PUT").empty());
}

// Every exchange has a connection of its own, but over TLS only the first
// pays the full handshake: the later ones take up its session.
TEST(CatalogueOverHttps, EveryHandshakeButTheFirstResumesTheSession) {
  testsupport::TempFolder folder;
  const auto certificate = testshop::WriteSelfSignedCertificate(folder.path());
  testshop::Options options;
  options.certificateFile = certificate.certificateFile;
  options.keyFile = certificate.keyFile;
  testshop::TestShop shop(options);
  shop.Start();
  Article wine;
  wine.pANR = "4711";
  wine.pname = "Wein 4711";
  wine.pPreis = "12.50";
  wine.pHKat = "Frankreich";
  wine.pKat = "Rotwein";
  Article other = wine;
  other.pANR = "4712";
  other.pname = "Wein 4712";
  testsupport::WriteAll(folder.File("artikel1.txt"),
                        jobwriter::KeyLinesText({shop.WcBase(), options.consumerKey, options.consumerSecret, "PRODAnl",
                                                 folder.File("ergebnis.txt")}) +
                            jobwriter::ArticleBlocks({wine, other}));
  testsupport::ProgramRun run{testsupport::BinaryPath("brixolt"), {"-fn:=" + folder.File("artikel|||.txt")}};
  run.environment = {{"SSL_CERT_FILE", certificate.certificateFile}};
  const auto result = testsupport::Run(run);
  ASSERT_EQ(result.exitCode, 0) << result.standardError;

  const int exchanges = static_cast<int>(shop.Log().size());
  ASSERT_GE(exchanges, 5);
  const testshop::TlsHandshakes handshakes = shop.Handshakes();
  EXPECT_EQ(handshakes.completed, exchanges);
  EXPECT_EQ(handshakes.resumed, exchanges - 1);
}

TEST_F(CatalogueTest, ACategoryTheShopStoresCleanedUpStillLinksItsProducts) {
  // The shop trims a term name and folds its blanks; the article's spelling
  // then names no row of the category table.
  const std::vector<Article> articles = {Wine("1", "Italien", "Barolo "), Wine("2", "Frankreich", "Rosé  Wein")};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const auto result = Upload(articles);
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(Outcome(), "OK\r\n");
    const Json barolo = Category("Barolo"), rose = Category("Rosé Wein");
    ASSERT_FALSE(barolo.is_null());
    ASSERT_FALSE(rose.is_null());
    EXPECT_EQ(barolo["parent"], Category("Italien")["id"]);
    for (const auto& [sku, category] : {std::pair{"1", barolo}, std::pair{"2", rose}}) {
      const Json linked = ProductBySku(sku)["categories"];
      ASSERT_EQ(linked.size(), 1u) << sku;
      EXPECT_EQ(linked[0]["id"], category["id"]) << sku;
    }
    EXPECT_EQ(shop.Products().size(), 2u);
    EXPECT_EQ(shop.Categories().size(), 5u);  // Unkategorisiert, two main and two sub-categories
  }
}

TEST_F(CatalogueTest, AStatusOf500ShowsTheShopsCause) {
  shop.Seed(Json::parse(R"({"categories":[{"id":15,"name":"Unkategorisiert"},{"id":30,"name":"Frankreich"},
                                          {"id":31,"name":"Rotweine","slug":"rotwein","parent":30}]})"));
  // "Rotwein" is a new category; its update asks for the slug "rotwein",
  // which "Rotweine" holds.
  const auto result = Upload({Wine("1", "Frankreich", "Rotwein")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(Outcome().has_value());
  EXPECT_NE(result.standardError.find("Der Shop antwortet mit HTTP-Status 500 (Internal Server Error): duplicate_term_slug "
                                      "– Die Titelform „rotwein“ wird bereits von einem anderen Begriff "
                                      "verwendet.\n"),
            std::string::npos)
      << result.standardError;
}

// A shop whose database gives products of the same second in a different
// order on every page request, as MySQL does.
class UnstableOrderCatalogueTest : public CatalogueTest {
 protected:
  static testshop::Options Unstable() {
    testshop::Options options;
    options.unstableDateOrder = true;
    return options;
  }
  UnstableOrderCatalogueTest() : CatalogueTest(Unstable()) {}
};

TEST_F(UnstableOrderCatalogueTest, ProductsOfTheSameSecondAreEachReadOnce) {
  // 150 products made by one import in the same second, each named by the job.
  Json seed = Json::parse(R"({"categories":[{"id":15,"name":"Unkategorisiert"}],"products":[]})");
  std::vector<Article> articles;
  for (int i = 1; i <= 150; ++i) {
    const std::string anr = "W" + std::to_string(1000 + i);
    seed["products"].push_back({{"id", 100 + i}, {"name", anr}, {"sku", anr}, {"date_created", "2026-12-12T13:39:25"}});
    articles.push_back(Wine(anr, "Italien", "Rotwein"));
  }
  shop.Seed(seed);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    shop.ClearLog();
    const auto result = Upload(articles);
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(Outcome(), "OK\r\n");
    // Every product is found: none is created again, none deleted; the
    // second run finds each unchanged.
    const auto writes = testsupport::ProductRequests(shop);
    for (const auto& w : writes) EXPECT_EQ(w.method, "PUT") << w.target;
    EXPECT_EQ(writes.size(), run == 1 ? 150u : 0u);
    const Json products = shop.Products();
    EXPECT_EQ(products.size(), 150u);
    for (const auto& p : products) EXPECT_EQ(p["name"], "Wein " + p["sku"].get<std::string>());
  }
}

}  // namespace
