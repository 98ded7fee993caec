// brixolt.exe under Wine against the real shop between two runs: a shop
// that moved gets the same upload (WinHTTP alone would send a redirected
// POST on as a GET), and orders completed while the list is read push no
// other order out of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "between_runs.h"
#include "job_writer.h"
#include "support/jpeg.h"
#include "wine_session.h"

namespace realshop {
namespace {

class BetweenRunsUnderWine : public BetweenRuns {
 protected:
  // A text job as Korvanel writes it, its paths as Windows sees them.
  JobRun RunWine(const std::string& host, const std::string& user, const std::string& pw, const std::string& what,
                 const std::string& rest = "") {
    const std::string outcome = folder.File("ergebnis-wine.txt");
    testsupport::WriteAll(folder.File("auftrag-wine.txt"),
                          std::string(jobwriter::kUtf8Bom) +
                              jobwriter::KeyLinesText({host, user, pw, what, winetest::WinPath(outcome)}) + rest);
    winetest::WineRun run{winetest::WindowsProgram("brixolt"),
                          {"-fn:=" + winetest::WinPath(folder.File("auftrag-wine.txt"))}};
    run.timeout = std::chrono::minutes(3);
    JobRun job;
    job.run = winetest::RunWine(run);
    job.outcome = testsupport::ReadAll(outcome);
    return job;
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
  std::atomic<bool> done = false;
  std::vector<long long> completed;
  front.AfterAnswer([&](const std::string& method, const std::string& target, const std::string& body) {
    if (!IsOpenOrderRead(method, target) || done.exchange(true)) return;
    const std::vector<long long> read = IdsOf(body);
    completed.assign(read.begin(), read.begin() + std::min<std::size_t>(3, read.size()));
    SetStatus(completed, "completed");
  });
  const JobRun list =
      RunWine(front.Url() + "/wp-json/wc/v3", Shop().consumerKey, Shop().consumerSecret, "GetBestellungen");
  ASSERT_EQ(list.run.exitCode, 0);
  ASSERT_EQ(completed.size(), 3u);
  const std::set<long long> listed = Listed(list.outcome.value_or(""));
  for (const long long id : made) {
    if (std::find(completed.begin(), completed.end(), id) == completed.end()) {
      EXPECT_TRUE(listed.contains(id)) << "order " << id << " open all along is missing";
    }
  }
}

}  // namespace
}  // namespace realshop
