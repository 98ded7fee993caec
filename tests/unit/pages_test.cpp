#include "brixolt/woocommerce/pages.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_transport.h"
#include "support/fake_window.h"

namespace brixolt {
namespace {

TEST(PageBodies, KeepTheFixedFragmentsAndCarryAnyTextAsValidJson) {
  const struct {
    std::string text, inBody, decoded;
  } cases[] = {
      {"", "", ""},
      {"<p>neu</p>", "<p>neu</p>", "<p>neu</p>"},
      {"Er sagte \"ja\"", "Er sagte 'ja'", "Er sagte 'ja'"},
      {"Zeile 1\r\nZeile 2\n\tEnde", "Zeile 1\\r\\nZeile 2\\n\\tEnde", "Zeile 1\r\nZeile 2\n\tEnde"},
      {"C:\\Pfad \\\" \\u00fc", "C:\\\\Pfad \\\\' \\\\u00fc", "C:\\Pfad \\' \\u00fc"},
      {std::string("a\x01z\x1F", 4), "a\\u0001z\\u001f", std::string("a\x01z\x1F", 4)},
      {"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    const std::string page = SeitenBody(c.text);
    EXPECT_EQ(page, "{    \"content\":     {    \"raw\":\"" + c.inBody + "\"  }  }") << c.text;
    const auto parsedPage = platform::ParseJson(page);
    ASSERT_TRUE(parsedPage) << page;
    EXPECT_EQ(parsedPage->Find("content")->Find("raw")->text(), c.decoded);

    const std::string footer = FusszeilenBody(c.text);
    EXPECT_EQ(footer, "{ \"value\": \"" + c.inBody + "\"  }") << c.text;
    const auto parsedFooter = platform::ParseJson(footer);
    ASSERT_TRUE(parsedFooter) << footer;
    EXPECT_EQ(parsedFooter->Find("value")->text(), c.decoded);
  }
}

std::unique_ptr<TWPAllPages> Pages(std::initializer_list<std::pair<const char*, const char*>> idAndTitle) {
  auto table = std::make_unique<TWPAllPages>();
  for (const auto& [id, title] : idAndTitle) {
    const auto page = platform::ParseJson(std::string(R"({"id":)") + id + R"(,"slug":"s","title":{"rendered":")" +
                                          title + R"("},"content":{"rendered":""}})");
    JsonToSeite(*page, *table, 0);
  }
  return table;
}

TEST(SucheSeite, FindsTheFirstTitleHoldingTheFragmentInAsciiUpperCase) {
  const auto shop = Pages({{"5", "Warenkorb"},
                           {"11", "Allgemeine Gesch\xC3\xA4\x66tsbedingungen (AGB)"},
                           {"12", "agb f\xC3\xBCr H\xC3\xA4ndler"},
                           {"13", "Lieferbedingungen"},
                           {"14", "Zahlung"},
                           {"15", "Datenschutzerkl\xC3\xA4rung"},
                           {"16", "LIEFERUNG UND VERSAND"},
                           {"17", "\xC3\x9C\x62\x65r uns"}});
  const struct {
    std::string fragment;
    int id;  // 0: not found
  } cases[] = {
      {"agb", 11},       {"AgB", 11},     {"iefer", 13}, {"ahlun", 14}, {"atensch", 15},
      {"versand", 16},   {"rendered", 5},  // the member names are part of the title text
      {"\xC3\xBC\x62\x65r", 0},             // Ü is not folded to ü
      {"impressum", 0},
  };
  for (const auto& c : cases) {
    int id = -7;
    EXPECT_EQ(SucheSeite(c.fragment, *shop, id), c.id != 0) << c.fragment;
    EXPECT_EQ(id, c.id != 0 ? c.id : -7) << c.fragment;
  }
  EXPECT_EQ(shop->page[2].title, "{rendered:Allgemeine Gesch\xC3\xA4\x66tsbedingungen (AGB)}");
}

TEST(SucheSeite, AnIdThatIsNoNumberFailsLoudly) {
  auto shop = Pages({{"\"abc\"", "AGB"}});
  int id = 0;
  EXPECT_THROW(SucheSeite("agb", *shop, id), std::runtime_error);
}

TEST(JsonToSeite, AppendsOnRowZeroAndRefusesAPageWithoutContent) {
  auto shop = Pages({{"2", "Eins"}, {"3", "Zwei"}});
  EXPECT_EQ(shop->total, 2);
  EXPECT_EQ(shop->page[2].id, "3");
  EXPECT_FALSE(shop->page[2].deleted);
  const auto noContent = platform::ParseJson(R"({"id":4,"slug":"x","title":{"rendered":"Drei"}})");
  EXPECT_THROW(JsonToSeite(*noContent, *shop, 0), platform::JsonTypeError);
}

class PageRequests : public ::testing::Test {
 protected:
  testsupport::FakeWindow window;
  testsupport::FakeTransport transport;
  ShopAccess access{transport};
  std::unique_ptr<TShopGes> shop = [] {
    auto s = std::make_unique<TShopGes>();
    s->host = "http://127.0.0.1:9/wp-json/wp/v2";
    s->user = "shopadmin";
    s->pw = "abcd EFGH";
    s->Page = "Text \"neu\"\r\n";
    return s;
  }();
};

TEST_F(PageRequests, ReadsOneListOfAHundredAndFailsOnAnErrorObject) {
  transport.Answer(200, R"([{"id":2,"slug":"agb","title":{"rendered":"AGB"},"content":{"rendered":"<p>x</p>"}}])");
  auto table = std::make_unique<TWPAllPages>();
  WooGetSeiten(access, *shop, *table);
  EXPECT_EQ(transport.requests[0].method, "GET");
  EXPECT_EQ(transport.requests[0].url, "http://127.0.0.1:9/wp-json/wp/v2/pages?per_page=100");
  EXPECT_EQ(table->total, 1);
  EXPECT_EQ(table->page[1].txt, "{rendered:<p>x</p>}");

  transport.Answer(401, R"({"code":"incorrect_password","message":"x","data":{"status":401}})");
  EXPECT_THROW(WooGetSeiten(access, *shop, *table), platform::JsonTypeError);
  EXPECT_EQ(table->total, 0);
}

TEST_F(PageRequests, PutsThePageAndTellsARefusal) {
  transport.Answer(200, R"({"id":42,"content":{"raw":"x"}})");
  const ShopResult replaced = WooPutSeite(access, *shop, 42);
  EXPECT_TRUE(replaced.Accepted());
  const auto& put = transport.requests[0];
  EXPECT_EQ(put.method, "PUT");
  EXPECT_EQ(put.url, "http://127.0.0.1:9/wp-json/wp/v2/pages/42");
  EXPECT_EQ(put.body, "{    \"content\":     {    \"raw\":\"Text 'neu'\\r\\n\"  }  }");
  EXPECT_EQ(put.headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
  EXPECT_FALSE(replaced.status.has_value());

  transport.Answer(401, R"({"code":"rest_cannot_edit","message":"Bedaure","data":{"status":401}})");
  const ShopResult refused = WooPutSeite(access, *shop, 42);
  EXPECT_FALSE(refused.Accepted());
  // A 401 for want of rights: the credentials did not arrive or count.
  ASSERT_TRUE(refused.status.has_value());
  EXPECT_TRUE(refused.status->text.starts_with(
      "{\"code\":\"rest_cannot_edit\",\"message\":\"Bedaure\",\"data\":{\"status\":401}} \xE2\x80\x93 Der Shop "
      "hat die Zugangsdaten nicht erhalten"))
      << refused.status->text;
}

TEST_F(PageRequests, FooterPathJoinsTheHostWithoutASeparator) {
  shop->host = "http://127.0.0.1:9/wp-json/wc/v3/";
  const struct {
    std::string answer;
    int status;
    bool error;
  } cases[] = {
      {R"({"id":"woocommerce_email_footer_text","value":"Danke"})", 200, false},
      {R"({"id":"woocommerce_email_footer_text"})", 200, false},
      {R"({"code":"woocommerce_rest_authentication_error","message":"x","data":{"status":401}})", 401, true},
  };
  for (const auto& c : cases) {
    transport.Answer(c.status, c.answer);
    const ShopResult set = WooPutMailFusszeile(access, *shop);
    EXPECT_EQ(!set.Accepted(), c.error) << c.answer;
    EXPECT_EQ(set.status.has_value(), c.error) << c.answer;
  }
  EXPECT_EQ(transport.requests[0].url, "http://127.0.0.1:9/wp-json/wc/v3/settings/email/woocommerce_email_footer_text");
  EXPECT_EQ(transport.requests[0].body, "{ \"value\": \"Text 'neu'\\r\\n\"  }");

  shop->host = "http://127.0.0.1:9/wp-json/wc/v3";
  transport.Answer(404, R"({"code":"rest_no_route","message":"x","data":{"status":404}})");
  WooPutMailFusszeile(access, *shop);
  EXPECT_EQ(transport.requests.back().url, "http://127.0.0.1:9/wp-json/wc/v3settings/email/woocommerce_email_footer_text");
}

}  // namespace
}  // namespace brixolt
