// brixolt.exe under Wine against the real shop between two runs: a shop
// that moved gets the same upload (WinHTTP alone would send a redirected
// POST on as a GET), and orders completed while the list is read push no
// other order out of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "between_runs.h"
#include "support/jpeg.h"
#include "wine_on_real_shop.h"

namespace realshop {
namespace {

class BetweenRunsUnderWine : public BetweenRuns {
 protected:
  JobRun RunWine(const std::string& host, const std::string& user, const std::string& pw, const std::string& what,
                 const std::string& rest = "") {
    return RunUnderWine(folder, host, user, pw, what, rest);
  }
};

TEST_F(BetweenRunsUnderWine, AShopThatMovedGetsTheSameUpload) {
  testsupport::WriteAll(folder.File("Umzug-Wine.jpg"), testsupport::MakeJpeg({64, 48, 110, true}));
  const std::string list =
      jobwriter::TextBlock("|" + winetest::WinPath(folder.File("Umzug-Wine.jpg")) + ">2030-01-01 10:00:00\r\n");
  ShopFront front(Shop().url);
  for (const int status : {301, 302}) {
    SCOPED_TRACE(status);
    front.RedirectMoved(status);
    const JobRun upload = RunWine(front.Url() + "/alt/wp-json/wp/v2", Shop().wpUser, Shop().appPassword, "PICSUpl", list);
    EXPECT_EQ(upload.run.exitCode, 0);
    EXPECT_EQ(upload.outcome, "OK\r\n");
    int uploaded = 0;
    for (const auto& item : Wp().All("/media")) {
      uploaded += item["media_details"].value("file", "").ends_with("/Umzug-Wine.jpg") ? 1 : 0;
    }
    EXPECT_EQ(uploaded, 1);
    EXPECT_THAT(front.Log(), testing::Contains("POST /alt/wp-json/wp/v2/media -> " + std::to_string(status)));
    EXPECT_THAT(front.Log(), testing::Contains("POST /wp-json/wp/v2/media -> 201"));
  }
}

TEST_F(BetweenRunsUnderWine, OrdersOpenAllAlongAreListedWhileTheMerchantCompletesOthers) {
  const std::vector<long long> made = MakeMany(205, "processing");
  ShopFront front(Shop().url);
  const auto completed = CompleteThreeOfTheFirstRead(front);
  const JobRun list =
      RunWine(front.Url() + "/wp-json/wc/v3", Shop().consumerKey, Shop().consumerSecret, "GetBestellungen");
  ASSERT_EQ(list.run.exitCode, 0);
  ExpectListedAllAlong(list, made, *completed);
}

}  // namespace
}  // namespace realshop
