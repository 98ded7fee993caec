// SetAGB, SetVERS, SetDATS and TVMAIL through the real brixolt against the
// test shop: what the shop received, what it keeps, and the outcome file.
#include <httplib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "job_writer.h"
#include "support/process.h"
#include "testshop/testshop.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::ReadAll;
using testsupport::WriteAll;

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shop.Seed(testshop::Json::parse(R"json({"email_footer":"Danke","pages":[
        {"id":2,"title":"Beispiel-Seite","content":"<p>Beispiel</p>"},
        {"id":21,"title":"Zahlung","content":"<p>alt</p>"},
        {"id":22,"title":"Unsere aGb","content":"<p>alt</p>","date":"2026-12-01T10:00:00"},
        {"id":23,"title":"AGB (alt)","content":"<p>alt</p>","date":"2026-11-01T10:00:00"},
        {"id":24,"title":"Lieferbedingungen","content":"<p>alt</p>"},
        {"id":25,"title":"Datenschutzerklärung","content":"<p>alt</p>"}]})json"));
    shop.Start();
  }

  // A text job as Korvanel writes it (here in UTF-8 with byte-order mark);
  // the text block goes between the markers.
  testsupport::ProgramResult Brixolt(const std::string& what, const std::string& text, const std::string& host,
                                     const std::string& user, const std::string& pw) {
    const std::string job = folder.File("auftrag.txt");
    WriteAll(job, std::string(jobwriter::kUtf8Bom) + jobwriter::KeyLinesText({host, user, pw, what, outcome}) +
                      jobwriter::TextBlock(text));
    testsupport::ProgramRun run;
    run.program = testsupport::BinaryPath("brixolt");
    run.arguments = {"-fn:=" + job};
    return testsupport::Run(run);
  }
  testsupport::ProgramResult PageJob(const std::string& what, const std::string& text) {
    const auto& o = shop.GetOptions();
    return Brixolt(what, text, shop.WpBase(), o.wpUser, o.applicationPassword);
  }
  testsupport::ProgramResult FooterJob(const std::string& text, const std::string& host, const std::string& secret) {
    const auto& o = shop.GetOptions();
    return Brixolt("TVMAIL", text, host, o.consumerKey, secret);
  }

  std::vector<testshop::LoggedRequest> Writes() const {
    std::vector<testshop::LoggedRequest> writes;
    for (auto& request : shop.Log()) {
      if (request.method != "GET") writes.push_back(request);
    }
    return writes;
  }
  std::string Raw(long long id) const {
    for (const auto& page : shop.Pages()) {
      if (page.at("id") == id) return page.at("content").at("raw").get<std::string>();
    }
    return "(keine Seite " + std::to_string(id) + ")";
  }

  testshop::TestShop shop;
  testsupport::TempFolder folder;
  std::string outcome = folder.File("ergebnis.txt");
};

TEST_F(PagesTest, SetAgbReplacesTheFirstPageWithAgbInAnyCaseWithTheExactBody) {
  // The shop lists its pages newest first: 22 before 23.
  const auto result = PageJob("SetAGB", "<p>Er sagte \"ja\"</p>");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  EXPECT_THAT(result.standardError, HasSubstr("Seiten einlesen\nAGB erneuert\nfertig\n"));

  const auto log = shop.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method + " " + log[0].target, "GET /wp-json/wp/v2/pages?per_page=100");
  EXPECT_EQ(log[1].method + " " + log[1].target, "PUT /wp-json/wp/v2/pages/22");
  EXPECT_EQ(log[1].body, "{    \"content\":     {    \"raw\":\"<p>Er sagte 'ja'</p>\"  }  }");
  EXPECT_EQ(log[1].Header("Content-Type"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(Raw(22), "<p>Er sagte 'ja'</p>");
  EXPECT_EQ(Raw(23), "<p>alt</p>");
}

TEST_F(PagesTest, AMultiLineTextReachesTheShopIntact) {
  const std::string text = "\r\n<h2>\xC2\xA7 1 Geltung</h2>\r\n\tEinr\xC3\xBC\x63kung\r\nPfad C:\\Korvanel\\agb.txt\r\n";
  const auto result = PageJob("SetDATS", text);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  EXPECT_THAT(result.standardError, HasSubstr("Datenschutz erneuert\n"));
  EXPECT_EQ(Raw(25), text);
}

TEST_F(PagesTest, TheShopRefusesRawControlCharactersInAJsonString) {
  // What the escaping above protects against: the real shop's answer to the
  // unescaped body.
  httplib::Client client("127.0.0.1", shop.Port());
  const auto& o = shop.GetOptions();
  client.set_basic_auth(o.wpUser, o.applicationPassword);
  const auto answer =
      client.Put("/wp-json/wp/v2/pages/22", "{    \"content\":     {    \"raw\":\"a\r\nb\"  }  }", "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 400);
  EXPECT_THAT(answer->body, HasSubstr("rest_invalid_json"));
  EXPECT_EQ(Raw(22), "<p>alt</p>");
}

TEST_F(PagesTest, SetVersTriesItsFragmentsInTurn) {
  const auto result = PageJob("SetVERS", "<p>Versand</p>");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_THAT(result.standardError, HasSubstr("Versandbedingungen erneuert\n"));
  // No title holds "versand"; "iefer" finds Lieferbedingungen before "ahlun" could find Zahlung.
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes()[0].target, "/wp-json/wp/v2/pages/24");
}

TEST_F(PagesTest, APageNotFoundEndsWithError) {
  shop.Seed(testshop::Json::parse(R"({"pages":[{"id":2,"title":"Beispiel-Seite","content":""}]})"));
  const auto result = PageJob("SetAGB", "<p>neu</p>");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(ReadAll(outcome), "ERROR\r\n");
  EXPECT_THAT(result.standardError, HasSubstr("ERROR keine Seite mit \"agb\" gefunden\n"));
  EXPECT_TRUE(Writes().empty());
}

TEST_F(PagesTest, ARefusedUpdateStopsWithoutOutcomeFile) {
  WriteAll(outcome, "vorher\r\n");
  shop.InjectFault({"PUT", "/wp-json/wp/v2/pages",
                    testshop::Fault::ErrorObject(401, R"({"code":"rest_cannot_edit","message":"Bedaure, du hast keine )"
                                                      R"(Berechtigung.","data":{"status":401}})")});
  const auto result = PageJob("SetAGB", "<p>neu</p>");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(ReadAll(outcome), "vorher\r\n");
  EXPECT_THAT(result.standardError, HasSubstr("ERROR {\"code\":\"rest_cannot_edit\""));
  EXPECT_THAT(result.standardError, Not(HasSubstr("fertig")));
}

TEST_F(PagesTest, TheConsumerKeyCannotReadPages) {
  const auto& o = shop.GetOptions();
  const auto result = Brixolt("SetAGB", "<p>neu</p>", shop.WpBase(), o.consumerKey, o.consumerSecret);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(ReadAll(outcome).has_value());
  EXPECT_THAT(result.standardError, HasSubstr("invalid_username"));
  EXPECT_THAT(result.standardError, Not(HasSubstr(o.consumerSecret)));
  EXPECT_TRUE(Writes().empty());
}

TEST_F(PagesTest, TvmailSetsTheFooter) {
  const auto& o = shop.GetOptions();
  const auto result = FooterJob("Danke f\xC3\xBCr Ihren \"Einkauf\"\r\nIhr Weinhaus", shop.WcBase() + "/", o.consumerSecret);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes()[0].target, "/wp-json/wc/v3/settings/email/woocommerce_email_footer_text");
  EXPECT_EQ(Writes()[0].body, "{ \"value\": \"Danke f\xC3\xBCr Ihren 'Einkauf'\\r\\nIhr Weinhaus\"  }");
  EXPECT_EQ(shop.EmailFooter(), "Danke f\xC3\xBCr Ihren 'Einkauf'\r\nIhr Weinhaus");
}

TEST_F(PagesTest, TvmailRefusedEndsWithError) {
  const auto& o = shop.GetOptions();
  const struct {
    const char* what;
    std::string host, secret, code;
  } cases[] = {
      {"wrong secret", shop.WcBase() + "/", "cs_falsch", "woocommerce_rest_authentication_error"},
      {"base address without its slash", shop.WcBase(), o.consumerSecret, "rest_no_route"},
  };
  for (const auto& c : cases) {
    const auto result = FooterJob("Neu", c.host, c.secret);
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(ReadAll(outcome), "ERROR\r\n") << c.what;
    EXPECT_THAT(result.standardError, HasSubstr(c.code)) << c.what;
    EXPECT_EQ(shop.EmailFooter(), "Danke") << c.what;
  }
}

}  // namespace
