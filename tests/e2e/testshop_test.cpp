// The test shop answers like the real shop in the cases the programs meet.
#include "testshop/testshop.h"
#include "testshop/tls_cert.h"

#include "support/jpeg.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using testshop::Fault;
using testshop::FaultRule;
using testshop::Json;
using testshop::TestShop;

struct Credentials {
  std::string user, password;
};

class TestShopTest : public ::testing::Test {
 protected:
  explicit TestShopTest(testshop::Options options = {}) : shop(std::move(options)) {}
  void SetUp() override { shop.Start(); }

  Credentials Key() const { return {shop.GetOptions().consumerKey, shop.GetOptions().consumerSecret}; }
  Credentials AppPassword() const { return {shop.GetOptions().wpUser, shop.GetOptions().applicationPassword}; }

  httplib::Client Client(const Credentials& who = {}) {
    httplib::Client client("127.0.0.1", shop.Port());
    client.set_read_timeout(10, 0);
    if (!who.user.empty()) client.set_basic_auth(who.user.c_str(), who.password.c_str());
    return client;
  }

  static Json Body(const httplib::Result& result) { return Json::parse(result->body); }

  TestShop shop;
};

TEST_F(TestShopTest, CredentialsAreCheckedAsByTheRealShop) {
  struct Case {
    const char* name;
    Credentials who;
    const char* method;
    const char* path;
    int status;
    const char* code;  // "" for a successful answer
  };
  const Credentials key = Key(), app = AppPassword();
  const std::vector<Case> cases = {
      {"no credentials, list", {}, "GET", "/wp-json/wc/v3/orders", 401, "woocommerce_rest_cannot_view"},
      {"wrong secret", {key.user, "cs_wrong"}, "GET", "/wp-json/wc/v3/orders", 401,
       "woocommerce_rest_authentication_error"},
      {"unknown key", {"ck_unknown", key.password}, "GET", "/wp-json/wc/v3/orders", 401,
       "woocommerce_rest_cannot_view"},
      {"key pair", key, "GET", "/wp-json/wc/v3/orders", 200, ""},
      {"application password on wc", app, "GET", "/wp-json/wc/v3/orders", 200, ""},
      {"key pair on wp", key, "GET", "/wp-json/wp/v2/pages", 401, "invalid_username"},
      {"wrong application password", {app.user, "falsch"}, "GET", "/wp-json/wp/v2/pages", 401, "incorrect_password"},
      {"page update without credentials", {}, "PUT", "/wp-json/wp/v2/pages/2", 401, "rest_cannot_edit"},
      {"unknown route", key, "GET", "/wp-json/wc/v3/nothing", 404, "rest_no_route"},
      {"wrong method", key, "DELETE", "/wp-json/wc/v3/orders", 404, "rest_no_route"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = Client(c.who);
    const std::string method = c.method;
    const auto result = method == "GET"   ? client.Get(c.path)
                        : method == "PUT" ? client.Put(c.path, R"({ "content": { "raw":"x" } })", "application/json")
                                          : client.Delete(c.path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=UTF-8");
    if (*c.code) {
      EXPECT_EQ(Body(result)["code"], c.code);
    }
  }
}

TEST_F(TestShopTest, ErrorObjectsAreWrittenAsPhpWritesThem) {
  auto client = Client({Key().user, "wrong"});
  const auto result = client.Get("/wp-json/wc/v3/orders");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body,
            R"({"code":"woocommerce_rest_authentication_error","message":"Consumer Secret ist ung\u00fcltig.",)"
            R"("data":{"status":401}})");
}

class TestShopOrderTest : public TestShopTest {
 protected:
  void SetUp() override {
    shop.Seed(Json::parse(R"({"orders":[
      {"id":15,"status":"pending","date_created":"2026-12-12T14:40:03","total":"52.80",
       "billing":{"first_name":"Erika","city":"K\u00f6ln"}},
      {"id":16,"status":"processing","date_created":"2026-12-12T14:40:04"},
      {"id":17,"status":"completed","date_created":"2026-12-12T14:40:05"},
      {"id":18,"status":"on-hold","date_created":"2026-12-12T14:40:10"}]})"));
    TestShopTest::SetUp();
  }
};

TEST_F(TestShopOrderTest, StatusFilterTakesACommaList) {
  auto client = Client(Key());
  const auto result = client.Get("/wp-json/wc/v3/orders?status=on-hold%2Cpending%2Cprocessing%2Ccancelled");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200);
  std::vector<long long> ids;
  for (const auto& order : Body(result)) ids.push_back(order["id"].get<long long>());
  EXPECT_EQ(ids, (std::vector<long long>{18, 16, 15}));
  EXPECT_EQ(result->get_header_value("X-WP-Total"), "3");
  EXPECT_NE(result->body.find(R"("city":"K\u00f6ln")"), std::string::npos);
}

TEST_F(TestShopOrderTest, FormBodyCompletesAnOrderOnlyWithOneContentType) {
  auto client = Client(Key());
  // The two Content-Type lines are merged into one value that is no form type.
  httplib::Headers twoTypes = {{"Content-Type", "application/x-www-form-urlencoded"},
                               {"Content-Type", "application%2Fjson%3B%20charset%3DUTF-8"}};
  auto result = client.Put("/wp-json/wc/v3/orders/16", twoTypes, "status=completed", "");
  ASSERT_TRUE(result);
  EXPECT_EQ(Body(result)["status"], "processing");

  result = client.Put("/wp-json/wc/v3/orders/15", "status=completed", "application/x-www-form-urlencoded");
  ASSERT_TRUE(result);
  const Json order = Body(result);
  EXPECT_EQ(order["status"], "completed");
  EXPECT_FALSE(order["date_completed"].is_null());
  EXPECT_FALSE(order["date_paid"].is_null());

  result = client.Put("/wp-json/wc/v3/orders/999999", "status=completed", "application/x-www-form-urlencoded");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_EQ(result->body,
            R"({"code":"woocommerce_rest_shop_order_invalid_id","message":"Ung\u00fcltige ID.","data":{"status":400}})");

  const auto log = shop.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].target, "/wp-json/wc/v3/orders/16");
  EXPECT_EQ(log[0].Header("content-type"),
            (std::vector<std::string>{"application/x-www-form-urlencoded", "application%2Fjson%3B%20charset%3DUTF-8"}));
  EXPECT_EQ(log[0].body, "status=completed");
}

TEST_F(TestShopOrderTest, RawControlCharacterInJsonIsRefused) {
  auto client = Client(Key());
  const auto result = client.Put("/wp-json/wc/v3/orders/15", "{ \"customer_note\":\"Zeile 1\nZeile 2\" }",
                                 "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_EQ(result->body,
            R"({"code":"rest_invalid_json","message":"Invalid JSON body passed.","data":{"status":400,)"
            R"("json_error_code":3,"json_error_message":"Control character error, possibly incorrectly encoded"}})");
}

TEST_F(TestShopOrderTest, FaultRulesFireOnTheirMatches) {
  FaultRule secondOnly;
  secondOnly.method = "GET";
  secondOnly.pathPrefix = "/wp-json/wc/v3/orders";
  secondOnly.fault = Fault::CloseWithoutAnswer();
  secondOnly.onlyMatch = 2;
  shop.InjectFault(secondOnly);
  auto client = Client(Key());
  EXPECT_TRUE(client.Get("/wp-json/wc/v3/orders"));
  const auto dropped = client.Get("/wp-json/wc/v3/orders");
  EXPECT_FALSE(dropped);
  const auto third = client.Get("/wp-json/wc/v3/orders");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->status, 200);
  EXPECT_EQ(shop.Log().size(), 3u);
}

TEST_F(TestShopOrderTest, FaultKindsAnswerAsAdvertised) {
  struct Case {
    const char* name;
    Fault fault;
    bool answered;
    int status;
    std::string contentType;
  };
  const std::vector<Case> cases = {
      {"html 500", Fault::Html500(), true, 500, "text/html; charset=UTF-8"},
      {"not json", Fault::NotJson(), true, 200, "application/json; charset=UTF-8"},
      {"error object", Fault::ErrorObject(), true, 401, "application/json; charset=UTF-8"},
      {"cut off", Fault::CloseMidAnswer(), false, 0, ""},
      {"slow", Fault::Slow(std::chrono::milliseconds(50)), true, 200, "application/json; charset=UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shop.ClearFaults();
    shop.InjectFault({"", "/wp-json/wc/v3/orders", c.fault, 0, 1});
    auto client = Client(Key());
    const auto result = client.Get("/wp-json/wc/v3/orders");
    ASSERT_EQ(static_cast<bool>(result), c.answered);
    if (!c.answered) continue;
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("Content-Type"), c.contentType);
    EXPECT_EQ(Json::accept(result->body), c.name == std::string("slow") || c.name == std::string("error object"));
  }
}

TEST_F(TestShopOrderTest, RedirectLeadsToAnAnsweringPath) {
  shop.InjectFault({"GET", "/wp-json/wc/v3/old", Fault::Redirect("/wp-json/wc/v3/orders?status=on-hold"), 0, -1});
  auto client = Client(Key());
  client.set_follow_location(true);
  const auto result = client.Get("/wp-json/wc/v3/old");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  ASSERT_EQ(Body(result).size(), 1u);
  EXPECT_EQ(shop.Log().back().target, "/wp-json/wc/v3/orders?status=on-hold");
}

TEST_F(TestShopOrderTest, HugeAnswerIsOneValidList) {
  shop.InjectFault({"GET", "/wp-json/wc/v3/orders", Fault::Huge(5u * 1024u * 1024u), 0, -1});
  auto client = Client(Key());
  const auto result = client.Get("/wp-json/wc/v3/orders");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body.size(), 5u * 1024u * 1024u);
  EXPECT_TRUE(Json::parse(result->body).is_array());
}

// A real 3x2 JPEG: the shop checks pictures by their bytes.
const std::string kJpeg = std::string(
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43"
    "\x00\x10\x0b\x0c\x0e\x0c\x0a\x10\x0e\x0d\x0e\x12\x11\x10\x13\x18\x28\x1a\x18\x16\x16\x18\x31\x23"
    "\x25\x1d\x28\x3a\x33\x3d\x3c\x39\x33\x38\x37\x40\x48\x5c\x4e\x40\x44\x57\x45\x37\x38\x50\x6d\x51"
    "\x57\x5f\x62\x67\x68\x67\x3e\x4d\x71\x79\x70\x64\x78\x5c\x65\x67\x63\xff\xdb\x00\x43\x01\x11\x12"
    "\x12\x18\x15\x18\x2f\x1a\x1a\x2f\x63\x42\x38\x42\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
    "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
    "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\xff\xc0\x00\x11\x08\x00\x02\x00\x03\x03"
    "\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x15\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x05\xff\xc4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\xff\xc4\x00\x15\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x05\x06\xff\xc4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\x8a\x00\xb5\xe3\xff\xd9",
    287);

class TestShopCatalogueTest : public TestShopTest {
 protected:
  static testshop::Options FixedClock() {
    testshop::Options options;
    options.clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1797079200)); };
    return options;  // 2026-12-12 12:40:00 UTC
  }
  TestShopCatalogueTest() : TestShopTest(FixedClock()) {}
  void SetUp() override {
    shop.Seed(Json::parse(R"({"categories":[{"id":15,"name":"Unkategorisiert"},{"id":16,"name":"Wein"},
                                            {"id":17,"name":"Wei\u00dfwein","parent":16}],
                              "products":[{"id":10,"name":"4711","sku":"4711"},{"id":11,"name":"Riesling"}],
                              "media":[]})"));
    TestShopTest::SetUp();
  }
};

TEST_F(TestShopCatalogueTest, CategoryCreateAndExistingName) {
  auto client = Client(Key());
  httplib::Headers twoTypes = {{"Content-Type", "application/x-www-form-urlencoded"},
                               {"Content-Type", "application%2Fjson%3B%20charset%3DUTF-8"}};
  auto result = client.Post("/wp-json/wc/v3/products/categories", twoTypes, "name=Rotwein", "");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 201);
  const Json created = Body(result);
  EXPECT_EQ(created["slug"], "rotwein");

  result = client.Post("/wp-json/wc/v3/products/categories", twoTypes, "name=Rotwein", "");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_EQ(result->body,
            R"({"code":"term_exists","message":"Dieses Schlagwort mit dem gleichen \u00fcbergeordneten Schlagwort )"
            R"(gibt es bereits.","data":{"status":400,"resource_id":)" +
                std::to_string(created["id"].get<long long>()) + "}}");

  struct Case {
    const char* body;
    const char* name;
    const char* slug;
  };
  const std::vector<Case> cases = {
      {R"({ "name":"Rotwein", "parent":"16" })", "Rotwein", "rotwein-wein"},
      {R"({ "name":"Gr\u00fcner Veltliner & Gew\u00fcrztraminer", "parent":"16" })",
       "Gr\u00fcner Veltliner &amp; Gew\u00fcrztraminer", "gruener-veltliner-gewuerztraminer"},
      {R"({ "name":"Ros\u00e9 &amp; S\u00fc\u00dfwein" })", "Ros\u00e9 &amp; S\u00fc\u00dfwein", "rose-suesswein"},
      // Trimmed, runs of blanks folded.
      {R"({ "name":"  Barolo \t\n Riserva\u000b ", "parent":"16" })", "Barolo Riserva", "barolo-riserva"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    result = client.Post("/wp-json/wc/v3/products/categories", c.body, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 201);
    EXPECT_EQ(Body(result)["name"], Json::parse(std::string("\"") + c.name + "\""));
    EXPECT_EQ(Body(result)["slug"], c.slug);
  }
  // The name as sent is not the name stored, but it names the same category.
  result = client.Post("/wp-json/wc/v3/products/categories", twoTypes, "name=Barolo%20%20Riserva%20&parent=16", "");
  ASSERT_TRUE(result);
  EXPECT_EQ(Body(result)["code"], "term_exists");
  EXPECT_EQ(Body(result)["data"]["resource_id"], shop.Categories().back()["id"]);
  result = client.Put("/wp-json/wc/v3/products/categories/17", R"({ "name":" Wei\u00df  Wein " })", "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(Body(result)["name"], "Wei\u00df Wein");
  result = client.Put("/wp-json/wc/v3/products/categories/17", R"({ "name":"Wei\u00df", "slug":"Wei\u00df &amp; Gr\u00fcn" })",
                      "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(Body(result)["slug"], "wei%c3%9f-gr%c3%bcn");
  result = client.Delete("/wp-json/wc/v3/products/categories/17");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 501);
  EXPECT_EQ(Body(result)["code"], "woocommerce_rest_trash_not_supported");
}

TEST_F(TestShopCatalogueTest, ProductUpdateTakesStringsAndRefusesWhatTheShopRefuses) {
  auto client = Client(Key());
  auto result = client.Put("/wp-json/wc/v3/products/11",
                           R"({ "sku":"1001", "name":"Riesling Sp\u00e4tlese", "slug":"", "featured":"true",
                                "regular_price":"15,50", "sale_price":"", "menu_order":"3", "weight":"1,5",
                                "date_on_sale_from":"", "categories":[{"id" : 17}],
                                "dimensions":{"height":"30","width":"8"} })",
                           "application/json");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200);
  Json product = Body(result);
  EXPECT_EQ(product["slug"], "riesling-spaetlese");
  EXPECT_EQ(product["featured"], true);
  EXPECT_EQ(product["regular_price"], "15.50");
  EXPECT_EQ(product["weight"], "1.5");
  EXPECT_EQ(product["menu_order"], 3);
  EXPECT_TRUE(product["date_on_sale_from"].is_null());
  EXPECT_EQ(product["categories"][0]["slug"], "weisswein");

  struct Refusal {
    const char* body;
    const char* code;
  };
  const std::vector<Refusal> refusals = {
      {R"({ "sku":"4711" })", "product_invalid_sku"},
      {R"({ "featured":"" })", "rest_invalid_param"},
      {R"({ "name":"neu", "images":[{"src":"http://127.0.0.1:9/none.jpg"}] })", "woocommerce_product_image_upload_error"},
      {"{ \"description\":\"Zeile 1\nZeile 2\" }", "rest_invalid_json"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.body);
    result = client.Put("/wp-json/wc/v3/products/11", r.body, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(Body(result)["code"], r.code);
  }
  EXPECT_EQ(Body(client.Put("/wp-json/wc/v3/products/11", R"({ "sku":"4711" })", "application/json"))["data"],
            Json::parse(R"({"status":400,"resource_id":10,"unique_sku":"4711-1"})"));
  EXPECT_EQ(shop.Products()[1]["name"], "Riesling Sp\u00e4tlese");
}

TEST_F(TestShopCatalogueTest, PagingPastTheEnd) {
  auto client = Client(AppPassword());
  auto result = client.Get("/wp-json/wc/v3/products?per_page=100&page=2");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, "[]");
  result = client.Get("/wp-json/wp/v2/media/?per_page=100&page=2");  // no media at all
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "[]");

  ASSERT_TRUE(client.Post("/wp-json/wp/v2/media", {{"Content-Disposition", "attachment; filename=4711.jpg"}}, kJpeg,
                          "text/plain; charset=ISO-8859-1"));
  result = client.Get("/wp-json/wp/v2/media/?per_page=100&page=2");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_EQ(Body(result)["code"], "rest_post_invalid_page_number");
  result = client.Get("/wp-json/wc/v3/products?per_page=101");
  ASSERT_TRUE(result);
  EXPECT_EQ(Body(result)["code"], "rest_invalid_param");
}

// 18 products and 18 pictures of the same second, ids 100 to 117.
Json SameSecondSeed() {
  Json seed = Json::parse(R"({"products":[],"media":[]})");
  for (int id = 100; id < 118; ++id) {
    seed["products"].push_back({{"id", id}, {"sku", std::to_string(id)}, {"date_created", "2026-12-12T13:39:25"}});
    seed["media"].push_back({{"id", id}, {"file", "2026/12/" + std::to_string(id) + ".jpg"},
                             {"date", "2026-12-12T13:39:25"}});
  }
  return seed;
}

// The ids of pages 1 and 2 of ten, as the shop lists them.
std::vector<long long> TwoPages(httplib::Client& client, const std::string& list, const std::string& order) {
  std::vector<long long> ids;
  for (const char* page : {"1", "2"}) {
    const auto result = client.Get(list + "?per_page=10&page=" + page + order);
    EXPECT_TRUE(result);
    if (!result) return ids;
    EXPECT_EQ(result->status, 200) << result->body;
    for (const auto& item : Json::parse(result->body)) ids.push_back(item["id"].get<long long>());
  }
  return ids;
}

std::vector<long long> Ids(long long first, long long last) {
  std::vector<long long> ids;
  for (long long id = first; first <= last ? id <= last : id >= last; first <= last ? ++id : --id) ids.push_back(id);
  return ids;
}

TEST(TestShopListOrder, SameSecondItemsMoveBetweenPagesUnlessTheListIsOrderedById) {
  for (const bool unstable : {false, true}) {
    testshop::Options options;
    options.unstableDateOrder = unstable;
    TestShop shop(options);
    shop.Seed(SameSecondSeed());
    shop.Start();
    httplib::Client client("127.0.0.1", shop.Port());
    client.set_basic_auth(options.wpUser.c_str(), options.applicationPassword.c_str());
    for (const std::string list : {"/wp-json/wc/v3/products", "/wp-json/wp/v2/media"}) {
      SCOPED_TRACE(list + (unstable ? ", unstable" : ", stable"));
      // The default order: by date, newest first.
      std::vector<long long> byDate = TwoPages(client, list, "");
      if (unstable) {
        // Page 2 takes the same second's items the other way round: its 8
        // are among page 1's 10, and 8 items are never listed.
        EXPECT_EQ(byDate, (std::vector<long long>{117, 116, 115, 114, 113, 112, 111, 110, 109, 108,
                                                  110, 111, 112, 113, 114, 115, 116, 117}));
      } else {
        EXPECT_EQ(byDate, Ids(117, 100));
      }
      EXPECT_EQ(TwoPages(client, list, "&orderby=id&order=asc"), Ids(100, 117));
      EXPECT_EQ(TwoPages(client, list, "&orderby=id&order=desc"), Ids(117, 100));
      EXPECT_EQ(TwoPages(client, list, "&orderby=id"), Ids(117, 100));
      const auto wrong = client.Get(list + "?orderby=nummer");
      ASSERT_TRUE(wrong);
      EXPECT_EQ(wrong->status, 400);
      EXPECT_EQ(Json::parse(wrong->body)["code"], "rest_invalid_param");
    }
  }
}

TEST_F(TestShopCatalogueTest, UploadsKeepTheirNameOrGetANumber) {
  auto client = Client(AppPassword());
  const httplib::Headers named = {{"Content-Disposition", "attachment; filename=4711.jpg"}};
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    const auto result = client.Post("/wp-json/wp/v2/media", named, kJpeg, "text/plain; charset=ISO-8859-1");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 201);
    files.push_back(Body(result)["media_details"]["file"].get<std::string>());
  }
  EXPECT_EQ(files, (std::vector<std::string>{"2026/12/4711.jpg", "2026/12/4711-1.jpg", "2026/12/4711-2.jpg"}));
  EXPECT_EQ(shop.UploadedFile("2026/12/4711-1.jpg"), kJpeg);

  const auto notAPicture = client.Post("/wp-json/wp/v2/media", named, "kein Bild", "image/jpeg");
  ASSERT_TRUE(notAPicture);
  EXPECT_EQ(notAPicture->status, 500);
  EXPECT_EQ(Body(notAPicture)["code"], "rest_upload_sideload_error");

  const auto kept = client.Delete("/wp-json/wp/v2/media/" + std::to_string(shop.Media()[0]["id"].get<long long>()));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->status, 501);
  EXPECT_EQ(Body(kept)["code"], "rest_trash_not_supported");
}

TEST_F(TestShopCatalogueTest, UploadNamesAreCleanedAndBigPicturesScaledDown) {
  auto client = Client(AppPassword());
  const auto upload = [&client](const std::string& name, const std::string& bytes) {
    const auto result = client.Post("/wp-json/wp/v2/media", {{"Content-Disposition", "attachment; filename=" + name}},
                                    bytes, "text/plain; charset=ISO-8859-1");
    EXPECT_TRUE(result);
    EXPECT_EQ(result->status, 201) << result->body;
    return Body(result);
  };
  const std::string big = testsupport::MakeJpeg({3000, 2000, 90});
  for (int copy = 0; copy < 2; ++copy) {
    const Json item = upload("Gro\xC3\x9F & Bild.JPG", big);
    const std::string stem = copy == 0 ? "Gross-Bild" : "Gross-Bild-1";
    const Json& details = item["media_details"];
    EXPECT_EQ(details["file"], "2026/12/" + stem + "-scaled.jpg");
    EXPECT_EQ(details["width"], 2560);
    EXPECT_EQ(details["height"], 1707);
    EXPECT_EQ(details["sizes"]["medium"]["file"], stem + "-300x200.jpg");
    EXPECT_EQ(details["sizes"]["full"]["file"], stem + "-scaled.jpg");
    EXPECT_EQ(details["original_image"], stem + ".jpg");
    EXPECT_EQ((--details.end()).key(), "original_image");  // the last member, as WordPress adds it
    EXPECT_EQ(item["title"]["raw"], stem);
    EXPECT_EQ(item["guid"]["raw"], "http://127.0.0.1:" + std::to_string(shop.Port()) + "/wp-content/uploads/2026/12/" +
                                       stem + ".jpg");
    EXPECT_EQ(item["source_url"], "http://127.0.0.1:" + std::to_string(shop.Port()) +
                                      "/wp-content/uploads/2026/12/" + stem + "-scaled.jpg");
  }
  // A name that looks like a resized copy always gets a number; a PNG is never scaled.
  EXPECT_EQ(upload("foto-scaled.jpg", kJpeg)["media_details"]["file"], "2026/12/foto-scaled-1.jpg");
  EXPECT_EQ(upload("foto-scaled.jpg", kJpeg)["media_details"]["file"], "2026/12/foto-scaled-2.jpg");
  const Json tiff = upload("Scan 1.TIFF", "II*\0" + std::string(60, '\0'));
  EXPECT_FALSE(tiff["media_details"].contains("file"));
  EXPECT_EQ(tiff["source_url"], "http://127.0.0.1:" + std::to_string(shop.Port()) + "/wp-content/uploads/2026/12/Scan-1.tiff");
}

TEST_F(TestShopCatalogueTest, PageAndFooterUpdates) {
  auto client = Client(AppPassword());
  auto result = client.Put("/wp-json/wp/v2/pages/2", R"({    "content":     {    "raw":"<p>neu</p>"  }  })",
                           "application/json");
  ASSERT_TRUE(result);
  const Json page = Body(result);
  EXPECT_EQ(page["content"], Json::parse(R"({"raw":"<p>neu</p>","rendered":"<p>neu</p>\n","protected":false,"block_version":0})"));
  EXPECT_EQ(page["title"], Json::parse(R"({"raw":"Beispiel-Seite","rendered":"Beispiel-Seite"})"));

  auto wc = Client(Key());
  result = wc.Put("/wp-json/wc/v3/settings/email/woocommerce_email_footer_text", R"({ "value": " Danke & C:\\Pfad "  })",
                  "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(Body(result)["value"], "Danke &amp; C:Pfad");
  EXPECT_EQ(shop.EmailFooter(), "Danke &amp; C:Pfad");
}

TEST(TestShopTls, ServesHttpsWithAGeneratedCertificate) {
  const std::string folder = ::testing::TempDir();
  const auto files = testshop::WriteSelfSignedCertificate(folder);
  testshop::Options options;
  options.certificateFile = files.certificateFile;
  options.keyFile = files.keyFile;
  TestShop shop(options);
  shop.Start();
  EXPECT_EQ(shop.WcBase().rfind("https://127.0.0.1:", 0), 0u);
  httplib::SSLClient client("127.0.0.1", shop.Port());
  client.set_ca_cert_path(files.certificateFile.c_str());
  client.enable_server_certificate_verification(true);
  client.set_basic_auth(options.consumerKey.c_str(), options.consumerSecret.c_str());
  const auto result = client.Get("/wp-json/wc/v3/orders");
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 200);

  // The header lines reach the shop as sent over TLS too: the encoded second
  // Content-Type does not make the form body JSON.
  httplib::Headers twoTypes = {{"Content-Type", "application/x-www-form-urlencoded"},
                               {"Content-Type", "application%2Fjson%3B%20charset%3DUTF-8"}};
  const auto created = client.Post("/wp-json/wc/v3/products/categories", twoTypes, "name=Rotwein", "");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->status, 201);
  EXPECT_EQ(shop.Log().back().Header("Content-Type").back(), "application%2Fjson%3B%20charset%3DUTF-8");
}

}  // namespace
