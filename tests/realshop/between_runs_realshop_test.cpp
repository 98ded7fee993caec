// The real shop between two runs: an old order cancelled, orders completed
// while the list is read, a shop that moved, a host that drops the
// Authorization header and so refuses every deletion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "between_runs.h"
#include "support/jpeg.h"

namespace realshop {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::string kHint = "Der Shop hat die Zugangsdaten nicht erhalten oder nicht angenommen";

// Yesterday's list had the order as open; today the customer cancels it,
// behind ten newer cancelled ones.
TEST_F(BetweenRuns, AnOldOrderCancelledTodayIsListed) {
  const long long old = MakeMany(1, "processing").front();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the others are newer by the second
  MakeMany(10, "cancelled");
  JobRun list = WcJob("GetBestellungen");
  ASSERT_EQ(list.run.exitCode, 0) << Describe(list);
  EXPECT_TRUE(Listed(list.outcome.value_or("")).contains(old));

  SetStatus({old}, "cancelled");
  list = WcJob("GetBestellungen");
  ASSERT_EQ(list.run.exitCode, 0) << Describe(list);
  EXPECT_TRUE(Listed(list.outcome.value_or("")).contains(old)) << "the cancellation reaches Korvanel";
}

// The merchant completes three orders of the first read while Brixolt reads
// the next: the others move up, and none open all along may go missing.
TEST_F(BetweenRuns, OrdersOpenAllAlongAreListedWhileTheMerchantCompletesOthers) {
  const std::vector<long long> made = MakeMany(205, "processing");
  ShopFront front(Shop().url);
  const auto completed = CompleteThreeOfTheFirstRead(front);
  const JobRun list = WcJob("GetBestellungen", std::nullopt, front.Url() + "/wp-json/wc/v3");
  ASSERT_EQ(list.run.exitCode, 0) << Describe(list);
  ExpectListedAllAlong(list, made, *completed);
}

// Moved to another path: the upload goes on there as the same POST. Moved
// to another host: the credentials stay, and the job names the address.
TEST_F(BetweenRuns, AShopThatMovedGetsTheSameUploadOrTheMerchantTheNewAddress) {
  testsupport::TempFolder pictures;
  testsupport::WriteAll(pictures.File("Umzug-4711.jpg"), testsupport::MakeJpeg({64, 48, 70, true}));
  const std::string list = "|" + pictures.File("Umzug-4711.jpg") + ">2030-01-01 10:00:00\r\n";
  ShopFront front(Shop().url);
  for (const int status : {301, 302}) {
    SCOPED_TRACE(status);
    front.RedirectMoved(status);
    const JobRun upload = RunBrixolt(WriteJob("auftrag.txt", front.Url() + "/alt/wp-json/wp/v2", Shop().wpUser,
                                              Shop().appPassword, "PICSUpl", jobwriter::TextBlock(list)));
    EXPECT_EQ(upload.outcome, "OK\r\n") << Describe(upload);
    EXPECT_THAT(upload.run.standardError, Not(HasSubstr("Fehler bei")));
    int uploaded = 0;
    for (const auto& item : Wp().All("/media")) {
      uploaded += item["media_details"].value("file", "").ends_with("/Umzug-4711.jpg") ? 1 : 0;
    }
    EXPECT_EQ(uploaded, 1) << "the picture, once (the second run replaces the first)";
    EXPECT_THAT(front.Log(), testing::Contains("POST /alt/wp-json/wp/v2/media -> " + std::to_string(status)));
    EXPECT_THAT(front.Log(), testing::Contains("POST /wp-json/wp/v2/media -> 201"));
  }

  front.RedirectMoved(301, true);
  const JobRun moved = RunBrixolt(WriteJob("auftrag.txt", front.Url() + "/alt/wp-json/wp/v2", Shop().wpUser,
                                           Shop().appPassword, "PICSUpl", jobwriter::TextBlock(list)));
  EXPECT_EQ(moved.run.exitCode, 1);
  EXPECT_FALSE(moved.outcome.has_value());
  EXPECT_THAT(moved.run.standardError,
              HasSubstr("Der Shop leitet auf " + front.OtherHost() + "/wp-json/wp/v2 um; bitte die Adresse in "
                        "KORVANEL ändern."));
}

// A host running PHP as CGI drops the Authorization header: the shop reads
// the open media list, but refuses every deletion, every order read and
// every change, and the texts say that the credentials did not arrive.
TEST_F(BetweenRuns, AHostThatDropsTheHeaderRefusesAndBrixoltSaysWhy) {
  const Answer uploaded = Wp().Upload("/media", "Abgelehnt-4711.jpg", testsupport::MakeJpeg({64, 48, 40, true}),
                                      "image/jpeg");
  ASSERT_TRUE(uploaded.ok()) << uploaded.body.substr(0, 300);
  const long long picture = uploaded.json().value("id", 0LL);
  const auto [processing, onHold] = MakeOrders();
  ShopFront front(Shop().url);
  front.DropAuthorization(true);
  const std::string wp = front.Url() + "/wp-json/wp/v2";
  const std::string wc = front.Url() + "/wp-json/wc/v3";
  const std::string list = jobwriter::TextBlock("|C:\\Bilder\\Abgelehnt-4711.jpg>2030-01-01 10:00:00\r\n");

  const JobRun deletion = RunBrixolt(WriteJob("auftrag.txt", wp, Shop().wpUser, Shop().appPassword, "PICSDelALL", list));
  EXPECT_EQ(deletion.outcome, "ERROR\r\n") << Describe(deletion);
  EXPECT_THAT(deletion.run.standardError, HasSubstr("ERROR Der Shop hat 1 von 1 Löschungen abgelehnt, zuletzt bei "
                                                    "Abgelehnt-4711.jpg: {\"code\":\"rest_cannot_delete\""));
  EXPECT_THAT(deletion.run.standardError, HasSubstr(kHint));
  EXPECT_TRUE(Wp().Get("/media/" + std::to_string(picture)).ok()) << "the picture is still there";

  const JobRun read = WcJob("GetBestellungen", std::nullopt, wc);
  EXPECT_EQ(read.run.exitCode, 1);
  EXPECT_FALSE(read.outcome.has_value());
  EXPECT_THAT(read.run.standardError, HasSubstr("{\"code\":\"woocommerce_rest_cannot_view\""));
  EXPECT_THAT(read.run.standardError, HasSubstr(kHint));

  const JobRun complete = WcJob("SetBestellungen " + std::to_string(processing), std::nullopt, wc);
  EXPECT_EQ(complete.outcome, "ERROR\r\n") << Describe(complete);
  EXPECT_THAT(complete.run.standardError, HasSubstr("ERROR {\"code\":\"woocommerce_rest_cannot_edit\""));
  EXPECT_THAT(complete.run.standardError, HasSubstr(kHint));
  EXPECT_EQ(Wc().Get("/orders/" + std::to_string(processing)).json().value("status", ""), "processing");

  // With the header passed on, the same deletion goes through.
  const JobRun again = RunBrixolt(WriteJob("auftrag.txt", Shop().WpBase(), Shop().wpUser, Shop().appPassword,
                                           "PICSDelALL", list));
  EXPECT_EQ(again.outcome, "OK\r\n") << Describe(again);
  EXPECT_FALSE(Wp().Get("/media/" + std::to_string(picture)).ok());

  // An order number that cannot be one: the shop has no route for it.
  const JobRun negative = WcJob("SetBestellungen -5");
  EXPECT_EQ(negative.outcome, "ERROR\r\n");
  EXPECT_THAT(negative.run.standardError, HasSubstr("ERROR {\"code\":\"rest_no_route\""));
}

}  // namespace
}  // namespace realshop
