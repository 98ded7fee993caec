// The terms page and the e-mail footer against a real shop, with text of
// several lines. Both are put back as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "real_shop_test.h"

namespace realshop {
namespace {

constexpr char kFooter[] = "/settings/email/woocommerce_email_footer_text";

class PagesOnRealShop : public RealShopTest {
 protected:
  void TearDown() override {
    if (agbId_ != 0) Wp().Put("/pages/" + std::to_string(agbId_), agbBefore_);
    if (!footerBefore_.is_null()) Wc().Put(kFooter, {{"value", footerBefore_}});
    RealShopTest::TearDown();
  }

  // The page SetAGB will find: brixolt reads the published pages, so a
  // terms page that is still a draft is published for the test.
  long long PublishedAgbPage() {
    for (const auto& page : Wp().All("/pages", "status=publish,draft&context=edit")) {
      const std::string title = page.at("title").at("raw");
      if (title.find("AGB") == std::string::npos) continue;
      agbId_ = page.at("id");
      agbBefore_ = {{"status", page.at("status")}, {"content", page.at("content").at("raw")}};
      if (page.at("status") != "publish") Wp().Put("/pages/" + std::to_string(agbId_), {{"status", "publish"}});
      return agbId_;
    }
    return 0;
  }

  long long agbId_ = 0;
  Json agbBefore_;
  Json footerBefore_;
};

TEST_F(PagesOnRealShop, SetAgbReplacesTheTermsWithTextOfSeveralLines) {
  const long long id = PublishedAgbPage();
  ASSERT_NE(id, 0) << "the shop has no page titled AGB";
  const std::string text =
      "<h2>Allgemeine Geschäftsbedingungen</h2>\r\n\r\n§ 1 Für alle \"Bestellungen\" gilt:\r\n"
      "\tPreise in EUR \\ inkl. MwSt.\r\nWeinhaus Müller, Köln";
  const JobRun job = WpJob("SetAGB", text);
  EXPECT_EQ(job.run.exitCode, 0) << Describe(job);
  EXPECT_EQ(job.outcome, "OK\r\n") << Describe(job);
  const Json page = Wp().Get("/pages/" + std::to_string(id) + "?context=edit").json();
  EXPECT_EQ(page.at("content").at("raw"),
            "<h2>Allgemeine Geschäftsbedingungen</h2>\r\n\r\n§ 1 Für alle 'Bestellungen' gilt:\r\n"
            "\tPreise in EUR \\ inkl. MwSt.\r\nWeinhaus Müller, Köln");
}

TEST_F(PagesOnRealShop, TvmailSetsAFooterOfSeveralLines) {
  footerBefore_ = Wc().Get(kFooter).json().value("value", Json(""));
  const JobRun job = WcJob("TVMAIL", "Danke für Ihren \"Einkauf\"!\r\nWeinhaus Müller\r\nTel. 0221 123456\r\n",
                           Shop().WcBase() + "/");
  EXPECT_EQ(job.run.exitCode, 0) << Describe(job);
  EXPECT_EQ(job.outcome, "OK\r\n") << Describe(job);
  // The shop trims the text.
  EXPECT_EQ(Wc().Get(kFooter).json().value("value", ""), "Danke für Ihren 'Einkauf'!\r\nWeinhaus Müller\r\nTel. 0221 123456");
}

}  // namespace
}  // namespace realshop
