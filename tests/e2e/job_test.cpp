// Brixolt as Korvanel starts it: exit code, standard error and the outcome
// file's bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "job_writer.h"
#include "support/process.h"

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

class JobTest : public ::testing::Test {
 protected:
  testsupport::TempFolder folder;
  std::string outcome = folder.File("ergebnis.txt");

  std::string WriteJob(const std::string& name, const std::string& what, const std::string& rest = "",
                       const std::string& host = "http://127.0.0.1:9/wp-json/wc/v3") {
    WriteAll(folder.File(name), jobwriter::KeyLinesText({host, "ck_geheim", "cs_geheim", what, outcome}) + rest);
    return folder.File(name);
  }

  testsupport::ProgramResult Brixolt(std::vector<std::string> arguments) {
    return testsupport::Run({testsupport::BinaryPath("brixolt"), std::move(arguments)});
  }
};

// Korvanel reads "OK" as it always did; the journal says that no command
// matched, so that "getbestellungen" in the wrong case is found.
TEST_F(JobTest, UnknownOrEmptyCommandEndsWithOkAndTheJournalSaysSo) {
  const auto journalOf = [&](const std::string& what) {
    std::filesystem::remove_all(folder.File("brixolt"));
    testsupport::ProgramRun run{testsupport::BinaryPath("brixolt"), {"-fn:=" + WriteJob("auftrag.txt", what)}};
    run.environment = {{testsupport::kStateVariable, folder.path()}};
    const auto result = testsupport::Run(run);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(ReadAll(outcome), "OK\r\n");
    EXPECT_NE(result.standardError.find("fertig\n"), std::string::npos);
    return ReadAll(std::filesystem::directory_iterator(folder.File("brixolt"))->path().string()).value_or("");
  };
  for (const std::string what : {"", "getbestellungen", "Unbekannt", "PRODAnlX", "setagb"}) {
    EXPECT_NE(journalOf(what).find("Hinweis: Kein Befehl erkannt: \xE2\x80\x9E" + what + "\xE2\x80\x9C"),
              std::string::npos);
  }
  // A command of the table gets no such note.
  EXPECT_EQ(journalOf("SetEinstellungen").find("Kein Befehl erkannt"), std::string::npos);
}

TEST_F(JobTest, SetEinstellungenShowsTheSettingsAddress) {
  const auto result = Brixolt({"-fn:=" + WriteJob("auftrag.txt", "SetEinstellungen")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardError.find("http://127.0.0.1:9/wp-json/wc/v3/settings/advanced"), std::string::npos);
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  EXPECT_EQ(result.standardError.find("geheim"), std::string::npos) << "no secret on the console";
}

TEST_F(JobTest, AnExistingOutcomeFileIsReplacedWhole) {
  WriteAll(outcome, "ERROR abgebrochen\r\nund noch viel mehr\r\n");
  EXPECT_EQ(Brixolt({"-fn:=" + WriteJob("auftrag.txt", "x")}).exitCode, 0);
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  // Nothing of the temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST_F(JobTest, UnusableArgumentsDoNothingAndLeaveTheWindowOpen) {
  const std::string job = WriteJob("auftrag.txt", "SetEinstellungen");
  for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"-FN:=" + job}, {job}, {""}}) {
    const auto result = Brixolt(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(ReadAll(outcome).has_value());
    // One line says how Brixolt is called.
    EXPECT_EQ(result.standardError.rfind("Aufruf: brixolt \"-fn:=AUFTRAGSDATEI\"", 0), 0u) << result.standardError;
  }
}

TEST_F(JobTest, ArticleJobWithIncompleteBlockFailsWithoutOutcome) {
  std::string lines;
  for (int i = 6; i <= 30; ++i) lines += "tag|" + std::to_string(i) + "\r\n";
  WriteJob("artikel1.txt", "PRODAnl", lines);
  const auto result = Brixolt({"-fn:=" + folder.File("artikel|||.txt")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("der letzte Artikelblock ist unvollständig"), std::string::npos) << result.standardError;
  EXPECT_FALSE(ReadAll(outcome).has_value());
}

TEST_F(JobTest, TextJobThatCannotBeReadNamesTheFile) {
  const auto result = Brixolt({"-fn:=" + folder.File("fehlt.txt")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("fehlt.txt"), std::string::npos);
}

TEST_F(JobTest, BadInputNeverCrashes) {
  std::string garbage;
  for (long long i = 0; i < 3'000'000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 251));
  WriteAll(folder.File("müll1.txt"), garbage);
  WriteAll(folder.File("müll.txt"), garbage);
  const std::string longLine(1 << 20, 'x');
  WriteAll(folder.File("lang.txt"), jobwriter::KeyLinesText({longLine, "u", "p", longLine, outcome}));
  const std::vector<std::vector<std::string>> runs{
      {"-fn:=" + folder.File("müll|||.txt")},
      {"-fn:=" + folder.File("müll.txt")},
      {"-fn:=" + folder.File("lang.txt")},
      {"-fn:=" + std::string(5000, 'a')},
      {"-fn:=\xFF\xFE\xC3"},
  };
  for (const auto& arguments : runs) {
    const auto result = Brixolt(arguments);
    EXPECT_EQ(result.signal, 0) << arguments[0].substr(0, 40);
    EXPECT_FALSE(result.timedOut);
  }
}

}  // namespace
