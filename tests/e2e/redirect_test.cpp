// A shop that answers with a redirect: moved to another path, forced to
// HTTPS, moved to another host. What reaches the shop, and how the job ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/jpeg.h"
#include "support/shop_job.h"
#include "testshop/tls_cert.h"

namespace {

using testing::HasSubstr;
using testsupport::ShopJobTest;

class RedirectTest : public ShopJobTest {
 protected:
  void SetUp() override {
    shop.Seed(testshop::Json::parse(R"({"media":[],"orders":[{"id":17,"status":"processing"}]})"));
    ShopJobTest::SetUp();
  }

  std::string UploadJob() {
    testsupport::WriteAll(folder.File("4711.jpg"), testsupport::MakeJpeg({16, 16, 90}));
    return WriteJob("auftrag.txt", {shop.WpBase(), shop.GetOptions().wpUser, shop.GetOptions().applicationPassword,
                                    "PICSUpl", jobwriter::TextBlock("|" + folder.File("4711.jpg") + ">2026-12-24 10:00:00")});
  }

  testsupport::ProgramResult Run(const std::string& job) {
    return Brixolt(job, {{testsupport::kStateVariable, journals.path()}});
  }

  std::string Journal() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(journals.path())) {
      if (entry.is_regular_file()) return testsupport::ReadAll(entry.path().string()).value_or("");
    }
    return {};
  }

  testsupport::TempFolder journals;
};

// libcurl and WinHTTP would send a redirected POST on as a GET without its
// picture, and the shop would answer with its media list.
TEST_F(RedirectTest, AWriteGoesToTheNewAddressWithTheSameMethodAndBody) {
  for (const int status : {301, 302, 307, 308}) {
    SCOPED_TRACE(status);
    shop.ClearLog();
    shop.ClearFaults();
    shop.InjectFault({"POST", "/wp-json/wp/v2/media", testshop::Fault::Redirect("/wp-json/wp/v2/media/", status), 0, 1});
    const auto result = Run(UploadJob());
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(Outcome(), "OK\r\n");
    EXPECT_THAT(result.standardError, testing::Not(HasSubstr("Fehler bei")));

    std::vector<testshop::LoggedRequest> posts;
    for (const auto& request : shop.Log()) {
      if (request.method == "POST") posts.push_back(request);
    }
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].target, "/wp-json/wp/v2/media/");
    EXPECT_EQ(posts[1].body, posts[0].body);
    EXPECT_EQ(posts[1].headers, posts[0].headers);
    EXPECT_THAT(Journal(), testing::ContainsRegex("POST /wp-json/wp/v2/media  " + std::to_string(status) +
                                                  " [^\r]*, umgeleitet nach " + shop.BaseUrl() +
                                                  "/wp-json/wp/v2/media/\r\n"));
    std::filesystem::remove_all(journals.path());
    std::filesystem::create_directory(journals.path());
  }
  // Each run replaced the picture of the one before.
  ASSERT_EQ(shop.Media().size(), 1u);
  EXPECT_EQ(shop.Media()[0]["media_details"]["file"].get<std::string>().substr(8), "4711.jpg");
}

// The credentials stay with the shop's host: the merchant is told the new
// address instead, and nothing is written.
TEST_F(RedirectTest, ARedirectToAnotherHostEndsTheJobWithTheNewAddress) {
  const std::string other = "http://localhost:" + std::to_string(shop.Port());
  shop.InjectFault({"GET", "/wp-json/wc/v3/orders",
                    testshop::Fault::Redirect(other + "/shop/wp-json/wc/v3/orders?status=on-hold%2Cpending%2Cprocessing"
                                                      "&per_page=100&offset=0&orderby=id&order=desc",
                                              301)});
  testsupport::WriteAll(outcome, "frühere Liste");
  auto result = Run(TextJob("GetBestellungen"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.standardError, HasSubstr("Der Shop leitet auf " + other +
                                              "/shop/wp-json/wc/v3 um; bitte die Adresse in KORVANEL ändern."));
  EXPECT_EQ(Outcome(), "frühere Liste");
  EXPECT_EQ(shop.Log().size(), 1u) << "nothing went to the other host";
  EXPECT_THAT(Journal(), HasSubstr("umgeleitet nach " + other + "/shop/wp-json/wc/v3/orders?"));

  // A picture upload does not take it picture by picture: the job ends.
  shop.ClearFaults();
  shop.ClearLog();
  shop.InjectFault({"POST", "/wp-json/wp/v2/media", testshop::Fault::Redirect(other + "/neu/wp-json/wp/v2/media")});
  result = Run(UploadJob());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.standardError, HasSubstr("Der Shop leitet auf " + other +
                                              "/neu/wp-json/wp/v2 um; bitte die Adresse in KORVANEL ändern."));
  EXPECT_THAT(result.standardError, testing::Not(HasSubstr("Fehler bei")));
}

TEST(RedirectOverHttps, FromHttpsToHttpIsRefused) {
  testsupport::TempFolder folder;
  const auto certificate = testshop::WriteSelfSignedCertificate(folder.path());
  testshop::Options options;
  options.certificateFile = certificate.certificateFile;
  options.keyFile = certificate.keyFile;
  testshop::TestShop shop(options);
  shop.Start();
  const std::string plain = "http://127.0.0.1:" + std::to_string(shop.Port());
  shop.InjectFault({"PUT", "/wp-json/wc/v3/orders/", testshop::Fault::Redirect(plain + "/wp-json/wc/v3/orders/17")});
  const std::string job = folder.File("auftrag.txt");
  testsupport::WriteAll(job, jobwriter::KeyLinesText({shop.WcBase(), options.consumerKey, options.consumerSecret,
                                                       "SetBestellungen 17", folder.File("ergebnis.txt")}));
  testsupport::ProgramRun run{testsupport::BinaryPath("brixolt"), {"-fn:=" + job}};
  run.environment = {{"SSL_CERT_FILE", certificate.certificateFile}};
  const auto result = testsupport::Run(run);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.standardError,
              HasSubstr("Der Shop leitet auf die unverschlüsselte Adresse " + plain +
                        "/wp-json/wc/v3 um; dorthin sendet Brixolt die Zugangsdaten nicht."));
  EXPECT_EQ(shop.Log().size(), 1u);
  EXPECT_FALSE(testsupport::ReadAll(folder.File("ergebnis.txt")).has_value());
}

}  // namespace
