#include "brixolt/Rest2U.h"

#include <gtest/gtest.h>

#include <memory>

#include "job_writer.h"
#include "support/fake_transport.h"
#include "support/fake_window.h"
#include "support/process.h"

namespace brixolt {
namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

class FormTest : public ::testing::Test {
 protected:
  testsupport::TempFolder folder;
  testsupport::FakeWindow window;
  testsupport::FakeTransport transport;
  std::string outcome = folder.File("ergebnis.txt");

  std::string TextJob(const std::string& what, const std::string& rest = "") {
    const std::string path = folder.File("job.txt");
    WriteAll(path, jobwriter::KeyLinesText({"http://127.0.0.1:9", "ck", "cs", what, outcome}) + rest);
    return "-fn:=" + path;
  }

  int Run(const std::string& argument) {
    form = std::make_unique<TForm17>(window, transport, argument);
    return form->Run();
  }

  std::unique_ptr<TForm17> form;
};

TEST_F(FormTest, UnknownAndEmptyCommandsCompleteWithOk) {
  for (const std::string what : {"", "Unbekannt", "settings", "PRODAnlX", "setagb"}) {
    ASSERT_EQ(Run(TextJob(what)), 0) << what;
    EXPECT_EQ(ReadAll(outcome), "OK\r\n") << what;
    EXPECT_EQ(window.statuses.back(), "fertig");
    EXPECT_TRUE(window.closeTimerArmed);
  }
  EXPECT_TRUE(transport.requests.empty());
}

TEST_F(FormTest, SetEinstellungenShowsTheSettingsAddressAndSendsNothing) {
  EXPECT_EQ(Run(TextJob("SetEinstellungen")), 0);
  EXPECT_EQ(window.url, "http://127.0.0.1:9/settings/advanced");
  EXPECT_EQ(form->ShopGes.host, "http://127.0.0.1:9");
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  EXPECT_TRUE(transport.requests.empty());
}

TEST_F(FormTest, ContentCommandWithoutMarkersSendsNothingAndEndsWithError) {
  for (const std::string what : {"SetAGB", "SetVERS", "SetDATS", "TVMAIL", "PICSUpl", "PICSUplALL", "PICSDelALL"}) {
    ASSERT_EQ(Run(TextJob(what, "TXT_ANF\r\nText ohne Ende\r\n")), 1) << what;
    EXPECT_EQ(ReadAll(outcome), "ERROR\r\n");
    EXPECT_EQ(window.statuses.back().rfind("ERROR ", 0), 0u);
    EXPECT_NE(window.statuses.back().find("TXT_END"), std::string::npos);
  }
  EXPECT_TRUE(transport.requests.empty());
}

TEST_F(FormTest, FinalBlockLooksOnlyAtTheLastStatus) {
  form = std::make_unique<TForm17>(window, transport, "");
  form->ShopGes.fn = outcome;
  form->LHinw.SetError("alt");
  form->LHinw.Set("Bestellungen erledigt");
  form->RunBefehl();
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");

  form->LHinw.SetError("{\"code\":\"x\"}");
  window.closeTimerArmed = true;
  form->RunBefehl();
  EXPECT_EQ(ReadAll(outcome), "ERROR\r\n");
  EXPECT_FALSE(window.closeTimerArmed);
}

TEST_F(FormTest, ArgumentsWithoutThePrefixDoNothing) {
  for (const std::string& argument : std::vector<std::string>{"", "-FN:=" + folder.File("job.txt"), folder.File("job.txt")}) {
    TextJob("SetEinstellungen");
    EXPECT_EQ(Run(argument), 1) << argument;
    EXPECT_FALSE(ReadAll(outcome).has_value());
    EXPECT_TRUE(window.errorBoxes.empty());
  }
}

TEST_F(FormTest, ArticleJobMarkerStandsForOne) {
  std::string job = jobwriter::KeyLinesText({"h", "u", "p", "Anders", outcome});
  for (int i = 6; i <= 28; ++i) job += "tag|" + std::to_string(i) + "\r\n";
  WriteAll(folder.File("auftrag1.txt"), job);
  EXPECT_EQ(Run("-fn:=" + folder.File("auftrag|||.txt")), 0);
  EXPECT_EQ(form->ShopGes.total, 1);
  EXPECT_EQ(form->ShopGes.artikel[1].pANR, "10");
  EXPECT_EQ(form->ShopGes.artikel[1].KPOS, "28");
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
}

TEST_F(FormTest, ArticleJobOfMoreThan500ArticlesIsRefused) {
  std::string job = jobwriter::KeyLinesText({"h", "u", "p", "PRODAnl", outcome});
  for (int i = 6; i <= 20 * 501 + 8; ++i) job += "tag|x\r\n";
  WriteAll(folder.File("gross1.txt"), job);
  EXPECT_EQ(Run("-fn:=" + folder.File("gross|||.txt")), 1);
  ASSERT_EQ(window.errorBoxes.size(), 1u);
  EXPECT_NE(window.errorBoxes[0].find("501 Artikel"), std::string::npos);
  EXPECT_FALSE(ReadAll(outcome).has_value());
  EXPECT_TRUE(transport.requests.empty());
}

TEST_F(FormTest, MissingArticleJobFileNamesTheCause) {
  EXPECT_EQ(Run("-fn:=" + folder.File("fehlt|||.txt")), 1);
  ASSERT_EQ(window.errorBoxes.size(), 1u);
  EXPECT_NE(window.errorBoxes[0].find("fehlt1.txt"), std::string::npos);
}

TEST_F(FormTest, CancelWhileReadingArticlesWritesAbgebrochenAndEndsWithZero) {
  std::string job = jobwriter::KeyLinesText({"h", "u", "p", "PRODAnl", outcome});
  for (int i = 6; i <= 28; ++i) job += "tag|x\r\n";
  WriteAll(folder.File("job1.txt"), job);
  window.cancelAtStatus = "Lese KORVANEL-Daten ";
  EXPECT_EQ(Run("-fn:=" + folder.File("job|||.txt")), 0);
  EXPECT_EQ(ReadAll(outcome), "ERROR abgebrochen\r\n");
  EXPECT_EQ(window.statuses.back(), "ERROR ABBRUCH");
  EXPECT_TRUE(transport.requests.empty());
}

}  // namespace
}  // namespace brixolt
