#include "brixolt/woocommerce/orders.h"

#include <gtest/gtest.h>

#include "brixolt/messages.h"
#include "brixolt/outcome_file.h"
#include "support/fake_transport.h"

namespace brixolt {
namespace {

const char* kTwoOrders = R"([
 {"id":17,"status":"processing","date_created":"2026-12-12T14:40:04","customer_note":"Bitte \"vorsichtig\"\nliefern",
  "billing":{"first_name":"Max","last_name":"M\u00fcller","address_1":"Hauptstra\u00dfe 1","postcode":"50667",
             "city":"K\u00f6ln","email":"max@example.test","phone":"0221 123456"},
  "shipping":{"first_name":"Max","last_name":"M\u00fcller","address_1":"Lieferweg 2","postcode":"50668","city":"K\u00f6ln"},
  "line_items":[{"sku":"1002","quantity":6,"total":"93.00"},{"sku":"A-7","quantity":1,"total":"12.50"}],
  "total":"105.50","shipping_total":"0.00","payment_method_title":"Nachnahme"},
 {"id":18,"date_created":"2026-12-12T15:00:00","customer_note":"",
  "billing":{"first_name":"Eva","last_name":"Roth","address_1":"Weg 3","postcode":"1010","city":"Wien",
             "email":"eva@example.test","phone":null},
  "shipping":{"first_name":"","last_name":"","address_1":"","postcode":"","city":""},
  "line_items":[],"total":"0.00","shipping_total":"4.90","payment_method_title":"Vorkasse"}
])";

// The list of one answer, as the file Korvanel reads.
std::string OrderListOf(const char* answer) {
  OrderList list;
  list.Add(*platform::ParseJson(answer));
  return OrderListFile(BestellungenToText(std::move(list))).bytes;
}

TEST(BestellungenToText, MakesTheOrderListByteForByte) {
  // Newest first: 18 was created after 17.
  const std::string expected =
      "\xEF\xBB\xBF***Woo-Version ab 3.0.1**2019*Bestellliste WP-Shop REST\r\n"
      "Bestellung 18\r\nBemerkung \r\nDatum 2026-12-12T15:00:00\r\nZeit 2026-12-12T15:00:00\r\nVorname Eva\r\n"
      "Name Roth\r\nStrasse Weg 3\r\nPLZ 1010\r\nOrt Wien\r\nEmail eva@example.test\r\nTelefon null\r\nFax \r\n"
      "Lieferadresse \r\nName \r\nStrasse \r\nPLZ \r\nOrt \r\nGeb \r\nARTIKELLISTE\r\nEND_ARTIKELLISTE\r\n"
      "Brutto 0.00\r\nVersandkosten 4.90\r\nGesamtBrutto 0.00\r\nZahlungsart Vorkasse\r\nEND_BESTELLUNG\r\n"
      "Bestellung 17\r\nBemerkung Bitte \\vorsichtig\\\nliefern\r\nDatum 2026-12-12T14:40:04\r\n"
      "Zeit 2026-12-12T14:40:04\r\nVorname Max\r\nName Müller\r\nStrasse Hauptstraße 1\r\nPLZ 50667\r\n"
      "Ort Köln\r\nEmail max@example.test\r\nTelefon 0221 123456\r\nFax \r\nLieferadresse Max\r\nName Müller\r\n"
      "Strasse Lieferweg 2\r\nPLZ 50668\r\nOrt Köln\r\nGeb \r\nARTIKELLISTE\r\n"
      "Artikelnummer 1002\r\nAnzahl 6\r\nPreis 93.00\r\nEND_ARTIKEL\r\n"
      "Artikelnummer A-7\r\nAnzahl 1\r\nPreis 12.50\r\nEND_ARTIKEL\r\n"
      "END_ARTIKELLISTE\r\nBrutto 105.50\r\nVersandkosten 0.00\r\nGesamtBrutto 105.50\r\nZahlungsart Nachnahme\r\n"
      "END_BESTELLUNG\r\n"
      "ENDE \r\n";
  EXPECT_EQ(OrderListOf(kTwoOrders), expected);
}

TEST(BestellungenToText, AnEmptyListGivesTwoLinesAndAnErrorObjectIsNoList) {
  EXPECT_EQ(OrderListOf("[]"), "\xEF\xBB\xBF***Woo-Version ab 3.0.1**2019*Bestellliste WP-Shop REST\r\nENDE \r\n");
  try {
    OrderListOf(R"({"code":"woocommerce_rest_authentication_error","message":"Ung\u00fcltige Signatur.","data":{"status":401}})");
    FAIL() << "an error object is no order list";
  } catch (const platform::JsonTypeError& error) {
    EXPECT_NE(std::string(error.what()).find("woocommerce_rest_authentication_error"), std::string::npos);
  }
}

// Answers of several requests: newest first by creation time, then the
// higher id; an order seen twice stays as it was first seen.
TEST(OrderList, MergesAnswersNewestFirstEachOrderOnce) {
  OrderList list;
  EXPECT_EQ(list.Add(*platform::ParseJson(R"([
      {"id":9,"date_created":"2026-12-12T10:00:00","total":"1.00"},
      {"id":7,"date_created":"2026-12-12T12:00:00","total":"2.00"},
      {"id":100,"date_created":"2026-12-12T12:00:00","total":"3.00"}])")), 3u);
  EXPECT_EQ(list.Add(*platform::ParseJson(R"([
      {"id":7,"date_created":"2026-12-12T12:00:00","total":"2.00 spaeter storniert"},
      {"id":8,"date_created":"2026-12-12T11:00:00","total":"4.00"},
      {"date_created":"2026-12-12T09:00:00"},{"date_created":"2026-12-12T09:00:00"}])")), 4u);
  const std::vector<std::string> lines = BestellungenToText(std::move(list));
  const std::string text = OrderListFile(lines).bytes;
  std::vector<std::string> shown;
  for (std::size_t at = text.find("Bestellung "); at != std::string::npos; at = text.find("\nBestellung ", at + 1)) {
    const std::size_t start = text.find(' ', at) + 1;
    shown.push_back(text.substr(start, text.find('\r', start) - start));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"100", "7", "8", "9", "", ""}));
  EXPECT_NE(text.find("Brutto 2.00\r\n"), std::string::npos);
  EXPECT_EQ(text.find("spaeter"), std::string::npos);
  EXPECT_EQ(lines.size(), 8u) << "header, one entry per order, ENDE";
}

// Each read after the first finds the orders of the one before gone: the
// reader starts again from the top, but gives up rather than write a list
// that may have gaps.
TEST(WooGetBestellungen, GivesUpWhenTheOpenOrdersKeepLeavingTheList) {
  const auto page = [](long long highest) {
    std::string orders = "[";
    for (long long id = highest; id > highest - 100; --id) {
      orders += (id < highest ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + "}";
    }
    return orders + "]";
  };
  testsupport::FakeTransport transport;
  for (int read = 0; read <= 10; ++read) {
    transport.Answer(200, page(1000));
    transport.Answer(200, page(800));  // none of 901 or above: those have left
  }
  ShopAccess access{transport};
  TShopGes shop;
  shop.host = "http://shop.example/wp-json/wc/v3";
  try {
    WooGetBestellungen(access, shop);
    ADD_FAILURE() << "a list was made";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), messages::kOrdersKeptChanging);
  }
  EXPECT_EQ(transport.requests.size(), 22u);
  EXPECT_NE(transport.requests[2].url.find("offset=0&"), std::string::npos) << "read again from the top";
}

TEST(OrderNumberOfCommand, ReadsCharacters17To116AsANumber) {
  EXPECT_EQ(OrderNumberOfCommand("SetBestellungen 4711"), 4711);
  EXPECT_EQ(OrderNumberOfCommand("SetBestellungen_-12"), -12);
  EXPECT_EQ(OrderNumberOfCommand("SetBestellungen 2147483647"), 2147483647);
  for (const std::string bad : {"SetBestellungen", "SetBestellungen ", "SetBestellungen abc", "SetBestellungen 12x",
                                "SetBestellungen 2147483648", "SetBestellungen  12"}) {
    EXPECT_THROW(OrderNumberOfCommand(bad), std::runtime_error) << bad;
  }
}

}  // namespace
}  // namespace brixolt
