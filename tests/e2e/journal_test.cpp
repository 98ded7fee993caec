// The journal of a run, through the real programs: one file per run below
// XDG_STATE_HOME, holding what the merchant saw and every exchange, never
// the secret; and a journal that cannot be written changes nothing.
#include <httplib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "job_writer.h"
#include "support/local_server.h"
#include "support/shop_job.h"

namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;
using jobwriter::Article;

class JournalTest : public testsupport::ShopJobTest {
 protected:
  void SetUp() override {
    shop.Seed(testshop::Json::parse(R"json({"email_footer":"Danke",
        "pages":[{"id":22,"title":"AGB","content":"<p>alt</p>"}]})json"));
    ShopJobTest::SetUp();
  }

  testsupport::ProgramResult Run(const std::string& job, const std::string& stateFolder) {
    return Brixolt(job, {{testsupport::kStateVariable, stateFolder}});
  }

  // The journals of Brixolt's folder, oldest first.
  std::vector<std::string> Journals() const {
    std::vector<std::string> files;
    const std::string brixolt = state.File("brixolt");
    if (!std::filesystem::is_directory(brixolt)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(brixolt)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  std::string OnlyJournal() const {
    const auto files = Journals();
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? "" : testsupport::ReadAll(files.back()).value_or("");
  }

  std::string TermsJobWithTheConsumerKey() {
    return WriteJob("auftrag.txt", {shop.WpBase(), ConsumerKey(), ConsumerSecret(), "SetAGB",
                                    jobwriter::TextBlock("<p>Neue AGB</p>")});
  }

  testsupport::TempFolder state;
};

// Every status text and error box text on standard error stands in the
// journal too; the URL field and the progress are the window's own.
void ExpectEveryShownLine(const std::string& err, const std::string& journal) {
  std::size_t start = 0;
  for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = err.substr(start, end - start);
    if (line.starts_with("URL ") || line.starts_with("[")) continue;
    EXPECT_THAT(journal, HasSubstr(line + "\r\n"));
  }
}

TEST_F(JournalTest, APageCommandWithTheConsumerKeyLeavesAJournalThatSaysWhy) {
  const std::string job = TermsJobWithTheConsumerKey();
  const auto result = Run(job, state.path());
  ASSERT_EQ(result.exitCode, 1) << result.standardError;
  const auto files = Journals();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_THAT(files[0], ContainsRegex("/brixolt/[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{6}_SetAGB\\.txt$"));
  const std::string journal = OnlyJournal();
  const std::string key = ConsumerKey();
  EXPECT_THAT(journal, AllOf(HasSubstr("Brixolt 1.0.0\r\n"), HasSubstr("  Auftragsdatei: " + job + "\r\n"),
                             HasSubstr("  Shop: " + shop.WpBase() + "\r\n"),
                             HasSubstr("  Benutzer: \xE2\x80\xA6" + key.substr(key.size() - 4) + "\r\n"),
                             HasSubstr("  Befehl: SetAGB\r\n"), HasSubstr("  Ergebnisdatei: " + outcome + "\r\n")));
  EXPECT_THAT(journal, ContainsRegex("  GET /wp-json/wp/v2/pages\\?per_page=100  401 [A-Za-z ]+, [0-9]+ ms, "
                                     "gesendet 0 B, empfangen [0-9]+ B\r\n"));
  EXPECT_THAT(journal, ContainsRegex("Antwort auf GET /wp-json/wp/v2/pages\\?per_page=100 \\(die ersten 2048 "
                                     "Bytes\\):\r\n      \\{\"code\":\"invalid_username\""));
  EXPECT_THAT(journal, HasSubstr("  Fehlerfenster: "));
  EXPECT_THAT(journal, ContainsRegex("Keine Ergebnisdatei geschrieben\r\nEnde:    .*\r\nExitcode: 1\r\n$"));
  EXPECT_THAT(journal, AllOf(Not(HasSubstr(ConsumerSecret())), Not(HasSubstr(key)), Not(HasSubstr("Basic "))));
  ExpectEveryShownLine(result.standardError, journal);
}

TEST_F(JournalTest, ACatalogueUploadHasALineForEachExchange) {
  std::vector<Article> articles;
  for (int i = 1; i <= 30; ++i) {
    Article a;
    a.pANR = "W-" + std::to_string(1000 + i);
    a.pname = "Wein " + a.pANR;
    a.pPreis = "12.50";
    a.pHKat = i % 2 ? "Frankreich" : "Italien";
    a.pKat = i % 3 ? "Rotwein" : "Weißwein";
    articles.push_back(a);
  }
  const std::string job = WriteJob("artikel1.txt", {shop.WcBase(), ConsumerKey(), ConsumerSecret(), "PRODAnl",
                                                    jobwriter::ArticleBlocks(articles)});
  const auto result = Run(folder.File("artikel|||.txt"), state.path());
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  const std::string journal = OnlyJournal();
  EXPECT_THAT(journal, HasSubstr("  Auftragsdatei: " + job + "\r\n"));
  for (const auto& request : shop.Log()) {
    EXPECT_THAT(journal, HasSubstr("  " + request.method + " " + request.target + "  20"));
  }
  // One line per exchange, no more.
  std::size_t lines = 0;
  for (const char* method : {"  GET /", "  POST /", "  PUT /", "  DELETE /"}) {
    for (std::size_t at = journal.find(method); at != std::string::npos; at = journal.find(method, at + 1)) ++lines;
  }
  EXPECT_GE(shop.Log().size(), 30u + 30u);
  EXPECT_EQ(lines, shop.Log().size());
  EXPECT_THAT(journal, Not(HasSubstr("Antwort auf")));  // nothing went wrong
  EXPECT_THAT(journal, ContainsRegex("Status: fertig\r\n(.|\r|\n)*Ergebnisdatei geschrieben: OK\r\nEnde:    .*\r\nExitcode: 0\r\n$"));
  ExpectEveryShownLine(result.standardError, journal);
}

TEST_F(JournalTest, AJournalThatCannotBeWrittenChangesNothing) {
  testsupport::WriteAll(state.File("datei"), "kein Ordner");
  const struct {
    const char* what;
    std::string job;
  } kJobs[] = {
      {"failing", TermsJobWithTheConsumerKey()},
      {"completing", WriteJob("fusszeile.txt", {shop.WcBase() + "/", ConsumerKey(), ConsumerSecret(), "TVMAIL",
                                                jobwriter::TextBlock("Danke sch\xC3\xB6n")})},
  };
  for (const auto& job : kJobs) {
    SCOPED_TRACE(job.what);
    testsupport::WriteAll(outcome, "vorher\r\n");
    const auto journaled = Run(job.job, state.File("mit"));
    const auto journaledOutcome = Outcome();
    testsupport::WriteAll(outcome, "vorher\r\n");
    const auto blocked = Run(job.job, state.File("datei"));
    EXPECT_EQ(blocked.exitCode, journaled.exitCode);
    EXPECT_EQ(blocked.standardError, journaled.standardError);
    EXPECT_EQ(Outcome(), journaledOutcome);
  }
  EXPECT_FALSE(std::filesystem::exists(state.File("datei/brixolt")));
}

// Pavento: the version chosen, the download with its size, the statuses,
// the error box, the installer's exit code.
TEST(PaventoJournal, SaysWhatWasDownloadedAndHowTheInstallerEnded) {
  testsupport::TempFolder temp;
  const std::string installer = "#!/bin/sh\nexec >/dev/null 2>&1\nexit 3\n";
  testsupport::LocalServer download;
  download.server.Get("/dnldat/MSA/2013/AccessRuntime_x86_de-de.exe",
                      [&](const httplib::Request&, httplib::Response& response) {
                        response.set_content(installer, "application/octet-stream");
                      });
  download.server.Get("/dnldat/MSA/2016/accessruntime_4288-1001_x86_de-de.exe",
                      [](const httplib::Request&, httplib::Response& response) {
                        response.status = 404;
                        response.set_content("<html>Nicht gefunden</html>", "text/html");
                      });
  download.Start();

  testsupport::ProgramRun run(testsupport::BinaryPath("pavento"), {temp.path()});
  run.environment = {{"PAVENTO_DOWNLOAD_HOST", download.HostAndPort()}, {testsupport::kStateVariable, temp.File("state")}};
  run.standardInput = "2016\nherunterladen und installieren\n2013\nherunterladen und installieren\n";
  const auto result = testsupport::Run(run);
  ASSERT_EQ(result.exitCode, 0) << result.standardError;

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(temp.File("state/pavento"))) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  // Named after the first version asked for.
  EXPECT_THAT(files[0], ContainsRegex("/[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{6}_Access_2016\\.txt$"));
  const std::string journal = testsupport::ReadAll(files[0]).value_or("");
  EXPECT_THAT(journal, AllOf(HasSubstr("Pavento 1.0.0\r\n"),
                             HasSubstr("  Download-Server: " + download.HostAndPort() + "\r\n"),
                             HasSubstr("  Zielordner: " + temp.path() + "\r\n"),
                             HasSubstr("  Version: Access 2016\r\n"), HasSubstr("  Version: Access 2013\r\n")));
  EXPECT_THAT(journal, ContainsRegex("  GET /dnldat/MSA/2016/accessruntime_4288-1001_x86_de-de.exe  404 Not Found, "
                                     "[0-9]+ ms, gesendet 0 B, empfangen 27 B\r\n(.|\r|\n)*  Fehlerfenster: Der Download ist "
                                     "fehlgeschlagen: Der Download-Server antwortet mit HTTP 404 Not Found.\r\n(.|\r|\n)*"
                                     "\r\n      <html>Nicht gefunden</html>\r\n"));
  EXPECT_THAT(journal, ContainsRegex("  GET /dnldat/MSA/2013/AccessRuntime_x86_de-de.exe  200 OK, [0-9]+ ms, "
                                     "gesendet 0 B, empfangen " + std::to_string(installer.size()) + " B\r\n"));
  EXPECT_THAT(journal, ContainsRegex("Status: Update gespeichert\r\n(.|\r|\n)*  Installationsprogramm beendet, Exitcode: 3\r\n"
                                     "Ende:    .*\r\nExitcode: 0\r\n$"));
  ExpectEveryShownLine(result.standardError.substr(result.standardError.find("Update")), journal);
}

}  // namespace
