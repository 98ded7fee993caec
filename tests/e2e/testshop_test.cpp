// The test shop answers like the real shop in the cases the programs meet.
#include "testshop/testshop.h"
#include "testshop/tls_cert.h"

#include <gtest/gtest.h>
#include <httplib.h>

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
      {"unknown route", key, "GET", "/wp-json/wc/v3/nothing", 404, "rest_no_route"},
      {"wrong method", key, "DELETE", "/wp-json/wc/v3/orders", 404, "rest_no_route"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = Client(c.who);
    const auto result = std::string(c.method) == "GET" ? client.Get(c.path) : client.Delete(c.path);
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

class OrderTest : public TestShopTest {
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

TEST_F(OrderTest, StatusFilterTakesACommaList) {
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

TEST_F(OrderTest, FormBodyCompletesAnOrderOnlyWithOneContentType) {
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

TEST_F(OrderTest, RawControlCharacterInJsonIsRefused) {
  auto client = Client(Key());
  const auto result = client.Put("/wp-json/wc/v3/orders/15", "{ \"customer_note\":\"Zeile 1\nZeile 2\" }",
                                 "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_EQ(result->body,
            R"({"code":"rest_invalid_json","message":"Invalid JSON body passed.","data":{"status":400,)"
            R"("json_error_code":3,"json_error_message":"Control character error, possibly incorrectly encoded"}})");
}

TEST_F(OrderTest, FaultRulesFireOnTheirMatches) {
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

TEST_F(OrderTest, FaultKindsAnswerAsAdvertised) {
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

TEST_F(OrderTest, RedirectLeadsToAnAnsweringPath) {
  shop.InjectFault({"GET", "/wp-json/wc/v3/old", Fault::Redirect("/wp-json/wc/v3/orders?status=on-hold"), 0, -1});
  auto client = Client(Key());
  client.set_follow_location(true);
  const auto result = client.Get("/wp-json/wc/v3/old");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  ASSERT_EQ(Body(result).size(), 1u);
  EXPECT_EQ(shop.Log().back().target, "/wp-json/wc/v3/orders?status=on-hold");
}

TEST_F(OrderTest, HugeAnswerIsOneValidList) {
  shop.InjectFault({"GET", "/wp-json/wc/v3/orders", Fault::Huge(5u * 1024u * 1024u), 0, -1});
  auto client = Client(Key());
  const auto result = client.Get("/wp-json/wc/v3/orders");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body.size(), 5u * 1024u * 1024u);
  EXPECT_TRUE(Json::parse(result->body).is_array());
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
}

}  // namespace
