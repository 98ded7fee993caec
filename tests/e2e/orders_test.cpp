// The order commands through the real program, against the test shop's
// state and its log of what arrived on the wire.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/shop_job.h"
#include "testshop/tls_cert.h"

namespace {

using testsupport::ShopJobTest;

const char* kSeed = R"({"orders":[
  {"id":17,"status":"processing","date_created":"2026-12-12T14:40:04","customer_note":"Bitte klingeln",
   "billing":{"first_name":"Max","last_name":"M\u00fcller","address_1":"Hauptstra\u00dfe 1","postcode":"50667",
              "city":"K\u00f6ln","email":"max@example.test","phone":"0221 123456"},
   "shipping":{"first_name":"Max","last_name":"M\u00fcller","address_1":"Lieferweg 2","postcode":"50668","city":"K\u00f6ln"},
   "line_items":[{"sku":"1002","quantity":6,"total":"93.00"}],
   "total":"93.00","shipping_total":"0.00","payment_method_title":"Nachnahme"},
  {"id":18,"status":"completed","date_created":"2026-12-12T15:00:00"},
  {"id":19,"status":"on-hold","date_created":"2026-12-12T16:00:00","total":"12.50"}
]})";

class OrdersTest : public ShopJobTest {
 protected:
  void SetUp() override {
    shop.Seed(testshop::Json::parse(kSeed));
    ShopJobTest::SetUp();
  }

  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : shop.Log()) targets.push_back(request.target);
    return targets;
  }
};

TEST_F(OrdersTest, GetBestellungenWritesTheOpenOrdersAndSendsTheExactRequest) {
  const auto result = Brixolt(TextJob("GetBestellungen"));
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  const std::string list = Outcome().value_or("");
  ASSERT_TRUE(list.starts_with("\xEF\xBB\xBF***Woo-Version ab 3.0.1**2019*Bestellliste WP-Shop REST\r\n")) << list;
  EXPECT_NE(list.find("Bestellung 17\r\nBemerkung Bitte klingeln\r\nDatum 2026-12-12T14:40:04\r\n"
                      "Zeit 2026-12-12T14:40:04\r\nVorname Max\r\nName Müller\r\nStrasse Hauptstraße 1\r\n"),
            std::string::npos);
  EXPECT_NE(list.find("ARTIKELLISTE\r\nArtikelnummer 1002\r\nAnzahl 6\r\nPreis 93.00\r\nEND_ARTIKEL\r\n"),
            std::string::npos);
  EXPECT_NE(list.find("Bestellung 19\r\n"), std::string::npos);
  EXPECT_EQ(list.find("Bestellung 18\r\n"), std::string::npos) << "a completed order is not open";
  EXPECT_TRUE(list.ends_with("END_BESTELLUNG\r\nENDE \r\n"));

  const auto log = shop.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target,
            "/wp-json/wc/v3/orders?status=on-hold%2Cpending%2Cprocessing&per_page=100&offset=0&orderby=id&order=desc");
  EXPECT_EQ(log[1].method, "GET");
  EXPECT_EQ(log[1].target, "/wp-json/wc/v3/orders?status=cancelled&orderby=modified&order=desc");
  EXPECT_EQ(log[0].Header("Accept"), std::vector<std::string>{"application/json, text/plain; q=0.9, text/html;q=0.8,"});
  EXPECT_EQ(log[0].Header("Accept-Charset"), std::vector<std::string>{"UTF-8, *;q=0.8"});
  EXPECT_TRUE(log[0].Header("Accept-Encoding").empty());
  EXPECT_TRUE(log[0].Header("Content-Type").empty());
  ASSERT_EQ(log[0].Header("Authorization").size(), 1u);
  EXPECT_TRUE(log[0].Header("Authorization")[0].starts_with("Basic "));
  EXPECT_TRUE(log[0].body.empty());
}

const std::string kCancelled = "/wp-json/wc/v3/orders?status=cancelled&orderby=modified&order=desc";

std::string Open(int offset) {
  return "/wp-json/wc/v3/orders?status=on-hold%2Cpending%2Cprocessing&per_page=100&offset=" + std::to_string(offset) +
         "&orderby=id&order=desc";
}

// "Bestellung N" lines of the list, in file order.
std::vector<long long> ListedOrders(const std::string& list) {
  std::vector<long long> ids;
  for (std::size_t at = list.find("\nBestellung "); at != std::string::npos; at = list.find("\nBestellung ", at + 1)) {
    ids.push_back(std::stoll(list.substr(at + 12)));
  }
  return ids;
}

// Orders of one status, one a minute from 2026-12-01T08:00:00 on.
testshop::Json Orders(long long firstId, int count, const std::string& status, int firstMinute) {
  testshop::Json orders = testshop::Json::array();
  for (int i = 0; i < count; ++i) {
    const int minute = firstMinute + i;
    char created[32];
    std::snprintf(created, sizeof created, "2026-12-%02dT%02d:%02d:00", 1 + minute / (24 * 60),
                  8 + minute / 60 % 16, minute % 60);
    orders.push_back({{"id", firstId + i}, {"status", status}, {"date_created", std::string(created)}});
  }
  return orders;
}

// The order that waits for its bank transfer used to fall out of the shop's
// default page of ten as soon as ten newer orders were cancelled.
TEST_F(OrdersTest, AnOnHoldOrderOlderThanTwelveCancelledOnesIsListed) {
  testshop::Json orders = Orders(30, 12, "cancelled", 10);
  orders.push_back({{"id", 29}, {"status", "on-hold"}, {"date_created", "2026-12-01T08:00:00"}});
  shop.Seed({{"orders", orders}});
  ASSERT_EQ(Brixolt(TextJob("GetBestellungen")).exitCode, 0);
  // The cancelled ones as the shop's default page gives them: its ten newest.
  EXPECT_EQ(ListedOrders(Outcome().value_or("")),
            (std::vector<long long>{41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 29}));
}

TEST_F(OrdersTest, TwoHundredFiftyOpenOrdersComeInThreePagesNewestFirst) {
  testshop::Json orders = testshop::Json::array();
  const char* const statuses[] = {"on-hold", "pending", "processing"};
  for (int i = 0; i < 250; ++i) {
    testshop::Json order = Orders(1000 + i, 1, statuses[i % 3], i / 2)[0];  // two orders a minute
    orders.push_back(order);
  }
  for (auto& order : Orders(5000, 3, "cancelled", 500)) orders.push_back(order);
  orders.push_back({{"id", 6000}, {"status", "completed"}, {"date_created", "2026-12-02T00:00:00"}});
  shop.Seed({{"orders", orders}});
  ASSERT_EQ(Brixolt(TextJob("GetBestellungen")).exitCode, 0);

  std::vector<long long> expected = {5002, 5001, 5000};
  for (long long id = 1249; id >= 1000; --id) expected.push_back(id);
  EXPECT_EQ(ListedOrders(Outcome().value_or("")), expected);
  // Each read starts at the last order of the one before.
  EXPECT_EQ(Targets(), (std::vector<std::string>{Open(0), Open(99), Open(198), kCancelled}));
}

// Orders that leave the list while it is read move the rest up: each read
// must still join the one before, or an order open all along goes missing.
TEST_F(OrdersTest, AnOrderOpenAllAlongIsListedWhileTheMerchantCompletesOthers) {
  const struct {
    const char* what;
    int open;
    int afterList, count;
    std::vector<int> offsets;  // of the reads of open orders
  } cases[] = {
      {"three of the first read", 302, 1, 3, {0, 99, 0, 99, 198, 297}},
      {"three of the second read", 302, 2, 3, {0, 99, 198, 99, 198, 297}},
      {"the whole first read", 250, 1, 100, {0, 99, 0, 99}},
      {"none", 302, 0, 0, {0, 99, 198, 297}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shop.Seed({{"orders", Orders(1000, c.open, "processing", 0)}});
    shop.ClearLog();
    shop.CompleteOrdersBetweenPages(c.afterList, c.count);
    ASSERT_EQ(Brixolt(TextJob("GetBestellungen")).exitCode, 0);
    std::set<long long> stillOpen;
    for (const auto& order : shop.Orders()) {
      if (order["status"] == "processing") stillOpen.insert(order["id"].get<long long>());
    }
    EXPECT_EQ(stillOpen.size(), static_cast<std::size_t>(c.open - c.count));
    const std::vector<long long> listed = ListedOrders(Outcome().value_or(""));
    for (const long long id : stillOpen) {
      EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end()) << id;
    }
    // Those completed after they were read stay as first seen.
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(c.open));
    std::vector<std::string> expected;
    for (const int offset : c.offsets) expected.push_back(Open(offset));
    expected.push_back(kCancelled);
    EXPECT_EQ(Targets(), expected);
  }
}

// Cancelled orders come by the time they changed, so an old order cancelled
// today reaches Korvanel, which had it as open the day before.
TEST_F(OrdersTest, AnOldOrderCancelledTodayIsListed) {
  testshop::Json orders = Orders(30, 12, "cancelled", 10);
  testshop::Json old = Orders(29, 1, "cancelled", 0)[0];
  old["date_modified"] = "2026-12-02T08:00:00";
  orders.push_back(old);
  shop.Seed({{"orders", orders}});
  ASSERT_EQ(Brixolt(TextJob("GetBestellungen")).exitCode, 0);
  // Newest first by creation, as always: the old one comes last.
  EXPECT_EQ(ListedOrders(Outcome().value_or("")), (std::vector<long long>{41, 40, 39, 38, 37, 36, 35, 34, 33, 29}));
  EXPECT_EQ(Targets(), (std::vector<std::string>{Open(0), kCancelled}));
}

// A list without some open orders would look complete to Korvanel.
TEST_F(OrdersTest, AnIncompleteFetchWritesNoList) {
  shop.Seed({{"orders", Orders(1, 150, "processing", 0)}});
  testshop::Json full = testshop::Json::array();
  for (int i = 0; i < 100; ++i) full.push_back({{"id", i + 1}});
  const struct {
    const char* what;
    testshop::FaultRule rule;
    const char* message;
    std::size_t requests;
  } cases[] = {
      {"second page refused", {"GET", "/wp-json/wc/v3/orders", testshop::Fault::ErrorObject(), 2, 1},
       "woocommerce_rest_cannot_view", 2},
      {"cancelled orders refused", {"GET", "/wp-json/wc/v3/orders", testshop::Fault::Html500(), 3, 1},
       "HTTP-Status 500", 3},
      {"more than 50 full pages",
       {"GET", "/wp-json/wc/v3/orders", testshop::Fault::NotJson(full.dump()), 0, -1},
       "mehr als 5000 offene Bestellungen", 51},
  };
  for (const auto& c : cases) {
    testsupport::WriteAll(outcome, "frühere Liste");
    shop.ClearFaults();
    shop.ClearLog();
    shop.InjectFault(c.rule);
    const auto result = Brixolt(TextJob("GetBestellungen"));
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(Outcome(), "frühere Liste") << c.what;
    EXPECT_NE(result.standardError.find(c.message), std::string::npos) << c.what << ": " << result.standardError;
    EXPECT_EQ(shop.Log().size(), c.requests) << c.what;
  }
}

TEST_F(OrdersTest, AnEmptyListGivesTwoLines) {
  shop.Seed(testshop::Json::parse(R"({"orders":[]})"));
  ASSERT_EQ(Brixolt(TextJob("GetBestellungen")).exitCode, 0);
  EXPECT_EQ(Outcome(), "\xEF\xBB\xBF***Woo-Version ab 3.0.1**2019*Bestellliste WP-Shop REST\r\nENDE \r\n");
}

TEST_F(OrdersTest, WrongCredentialsLeaveAnEarlierListUntouched) {
  testsupport::WriteAll(outcome, "frühere Liste");
  const auto result =
      Brixolt(WriteJob("auftrag.txt", {shop.WcBase(), ConsumerKey(), "cs_falsch", "GetBestellungen", ""}));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Outcome(), "frühere Liste");
  EXPECT_NE(result.standardError.find("woocommerce_rest_authentication_error"), std::string::npos)
      << result.standardError;
  EXPECT_EQ(result.standardError.find("cs_falsch"), std::string::npos);
}

// A host that drops the Authorization header (PHP as CGI) looks like a
// key without rights; the text says that the credentials did not arrive.
TEST_F(OrdersTest, ARefusalForWantOfRightsSaysTheCredentialsDidNotArrive) {
  const std::string hint = "Der Shop hat die Zugangsdaten nicht erhalten oder nicht angenommen";
  shop.InjectFault({"GET", "/wp-json/wc/v3/orders", testshop::Fault::ErrorObject(), 0, 1});
  auto result = Brixolt(TextJob("GetBestellungen"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.standardError, testing::HasSubstr("Der Shop hat keine JSON-Liste geliefert, sondern: "
                                                       "{\"code\":\"woocommerce_rest_cannot_view\""));
  EXPECT_THAT(result.standardError, testing::HasSubstr(hint));

  shop.InjectFault({"PUT", "/wp-json/wc/v3/orders/17",
                    testshop::Fault::ErrorObject(401, R"({"code":"woocommerce_rest_cannot_edit","message":"Nein",)"
                                                      R"("data":{"status":401}})"),
                    0, 1});
  result = Brixolt(TextJob("SetBestellungen 17"));
  EXPECT_EQ(Outcome(), "ERROR\r\n");
  EXPECT_THAT(result.standardError, testing::HasSubstr("ERROR {\"code\":\"woocommerce_rest_cannot_edit\",\"message\":"
                                                       "\"Nein\",\"data\":{\"status\":401}} \xE2\x80\x93 " + hint));
}

TEST_F(OrdersTest, SetBestellungenCompletesTheOrderWithAFormBody) {
  const auto result = Brixolt(TextJob("SetBestellungen 17"));
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Outcome(), "OK\r\n");
  const auto log = shop.Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "PUT");
  EXPECT_EQ(log[0].target, "/wp-json/wc/v3/orders/17");
  EXPECT_EQ(log[0].body, "status=completed");
  EXPECT_EQ(log[0].Header("Content-Type"), std::vector<std::string>{"application/x-www-form-urlencoded"});
  EXPECT_EQ(shop.Orders()[0]["status"], "completed");
}

TEST_F(OrdersTest, ARefusedCompletionEndsWithError) {
  const auto result = Brixolt(TextJob("SetBestellungen 999999"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Outcome(), "ERROR\r\n");
  EXPECT_NE(result.standardError.find("ERROR {\"code\":\"woocommerce_rest_shop_order_invalid_id\""),
            std::string::npos)
      << result.standardError;
}

TEST_F(OrdersTest, CommandsThatAreNotQuiteOrderCommands) {
  for (const std::string what : {"SetBestellungen", "SetBestellungen abc"}) {
    const auto result = Brixolt(TextJob(what));
    EXPECT_EQ(result.exitCode, 1) << what;
    EXPECT_FALSE(Outcome().has_value()) << what;
  }
  // Longer than GetBestellungen: no fetch, and no "OK" either.
  const auto result = Brixolt(TextJob("GetBestellungenX"));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(Outcome().has_value());
  EXPECT_TRUE(shop.Log().empty());
}

TEST_F(OrdersTest, BaseAddressIsNormalised) {
  const auto result = Brixolt(WriteJob(
      "auftrag.txt", {"  127.0.0.1:" + std::to_string(shop.Port()) + "/wp-json/wc/v3", ConsumerKey(),
                      ConsumerSecret(), "SetBestellungen 19", ""}));
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(shop.Log().at(0).target, "/wp-json/wc/v3/orders/19");
}

TEST_F(OrdersTest, FailedExchangesEndWithTheirCauseAndNoOutcome) {
  const struct {
    const char* what;
    testshop::Fault fault;
    const char* message;
  } cases[] = {
      {"500", testshop::Fault::Html500(), "HTTP-Status 500"},
      {"not JSON", testshop::Fault::NotJson(), "kein JSON"},
      {"error object instead of a list", testshop::Fault::ErrorObject(), "woocommerce_rest_cannot_view"},
      {"closed without answer", testshop::Fault::CloseWithoutAnswer(), "REST-Anforderung fehlgeschlagen: "},
      {"closed mid-answer", testshop::Fault::CloseMidAnswer(), "REST-Anforderung fehlgeschlagen: "},
  };
  for (const auto& c : cases) {
    shop.ClearFaults();
    shop.InjectFault({"GET", "/wp-json/wc/v3/orders", c.fault});
    const auto result = Brixolt(TextJob("GetBestellungen"));
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(result.signal, 0) << c.what;
    EXPECT_FALSE(Outcome().has_value()) << c.what;
    EXPECT_NE(result.standardError.find(c.message), std::string::npos) << c.what << ": " << result.standardError;
  }
}

TEST_F(OrdersTest, ARedirectIsFollowed) {
  shop.InjectFault({"GET", "/wp-json/wc/v3/orders", testshop::Fault::Redirect("/wp-json/wc/v3/orders?status=on-hold"), 0, 1});
  const auto result = Brixolt(TextJob("GetBestellungen"));
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_NE(Outcome().value_or("").find("Bestellung 19\r\n"), std::string::npos);
  EXPECT_EQ(shop.Log().size(), 3u) << "the redirected first page, its new address, the cancelled orders";
}

TEST(OrdersWithoutShop, ARefusedConnectionNamesTheTransportFailure) {
  testsupport::TempFolder folder;
  const std::string job = folder.File("auftrag.txt");
  testsupport::WriteAll(job, jobwriter::KeyLinesText({"http://127.0.0.1:1/wp-json/wc/v3", "ck", "cs", "GetBestellungen",
                                                       folder.File("ergebnis.txt")}));
  const auto result = testsupport::Run({testsupport::BinaryPath("brixolt"), {"-fn:=" + job}});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("REST-Anforderung fehlgeschlagen: "), std::string::npos);
  EXPECT_FALSE(testsupport::ReadAll(folder.File("ergebnis.txt")).has_value());
}

TEST(OrdersOverHttps, TrustedThroughSslCertFileAndRefusedWithout) {
  testsupport::TempFolder folder;
  const auto certificate = testshop::WriteSelfSignedCertificate(folder.path());
  testshop::Options options;
  options.certificateFile = certificate.certificateFile;
  options.keyFile = certificate.keyFile;
  testshop::TestShop shop(options);
  shop.Start();
  const std::string job = folder.File("auftrag.txt");
  testsupport::WriteAll(job, jobwriter::KeyLinesText({shop.WcBase(), options.consumerKey, options.consumerSecret,
                                                       "GetBestellungen", folder.File("ergebnis.txt")}));
  testsupport::ProgramRun run{testsupport::BinaryPath("brixolt"), {"-fn:=" + job}};
  run.environment = {{"SSL_CERT_FILE", certificate.certificateFile}};
  const auto trusted = testsupport::Run(run);
  EXPECT_EQ(trusted.exitCode, 0) << trusted.standardError;
  EXPECT_TRUE(testsupport::ReadAll(folder.File("ergebnis.txt")).has_value());

  std::filesystem::remove(folder.File("ergebnis.txt"));
  run.environment = {};
  const auto refused = testsupport::Run(run);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.standardError.find("REST-Anforderung fehlgeschlagen: "), std::string::npos);
  EXPECT_FALSE(testsupport::ReadAll(folder.File("ergebnis.txt")).has_value());
}

}  // namespace
