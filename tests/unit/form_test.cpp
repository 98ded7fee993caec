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

  // An article job as Korvanel writes it, of `count` articles numbered 1, 2 ...
  void ArticleJob(const std::string& file, const std::string& what, int count) {
    std::vector<jobwriter::Article> articles(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) articles[static_cast<std::size_t>(i)].pANR = std::to_string(i + 1);
    WriteAll(folder.File(file), jobwriter::KeyLinesText({"h", "u", "p", what, outcome}) + jobwriter::ArticleBlocks(articles));
  }

  std::unique_ptr<TForm17> form;
};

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

TEST_F(FormTest, ArticleJobMarkerStandsForOne) {
  ArticleJob("auftrag1.txt", "Anders", 2);
  EXPECT_EQ(Run("-fn:=" + folder.File("auftrag|||.txt")), 0);
  EXPECT_EQ(form->ShopGes.total, 2);
  EXPECT_EQ(form->ShopGes.artikel[2].pANR, "2");
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
}

TEST_F(FormTest, ArticleJobOfMoreThan500ArticlesIsRefused) {
  ArticleJob("gross1.txt", "PRODAnl", 501);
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
  ArticleJob("job1.txt", "PRODAnl", 1);
  window.cancelAtStatus = "Lese KORVANEL-Daten ";
  EXPECT_EQ(Run("-fn:=" + folder.File("job|||.txt")), 0);
  EXPECT_EQ(ReadAll(outcome), "ERROR abgebrochen\r\n");
  EXPECT_EQ(window.statuses.back(), "ERROR ABBRUCH");
  EXPECT_TRUE(transport.requests.empty());
}

}  // namespace
}  // namespace brixolt
