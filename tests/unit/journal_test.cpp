// The run journal: its file, what it never shows, how it stays out of the
// way, and the two watchers that feed it (transport and window).
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brixolt/job_journal.h"
#include "platform/journal.h"
#include "platform/journal_transport.h"
#include "support/fake_transport.h"
#include "support/fake_window.h"
#include "support/process.h"

namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string OnlyJournal(const std::string& folder) {
  const auto names = Names(folder);
  EXPECT_EQ(names.size(), 1u);
  return names.empty() ? "" : testsupport::ReadAll(folder + "/" + names.front()).value_or("");
}

TEST(Journal, HoldsItsLinesUntilTheCommandNamesTheFile) {
  testsupport::TempFolder folder;
  {
    platform::Journal journal(folder.path(), "Brixolt", "1.0.0");
    journal.Write("Auftragsdatei: C:\\rest\\auftrag.txt");
    EXPECT_TRUE(Names(folder.path()).empty());
    journal.NameAfter("SetBestellungen 501");
    journal.Write("Status: fertig");
    journal.End(0);
  }
  const auto names = Names(folder.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_THAT(names[0], ContainsRegex("^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{6}_SetBestellungen_501\\.txt$"));
  const std::string text = OnlyJournal(folder.path());
  EXPECT_THAT(text, StartsWith("\xEF\xBB\xBF" "Brixolt 1.0.0\r\nBeginn:  "));
  EXPECT_THAT(text, ContainsRegex("\r\n[0-9:.]{12}  Auftragsdatei: C:.rest.auftrag.txt\r\n[0-9:.]{12}  Status: fertig\r\n"
                                  "Ende:    [-0-9: +]{26}\r\nExitcode: 0\r\n$"));
}

TEST(Journal, WithoutACommandTheFileIsNamedAtTheEnd) {
  testsupport::TempFolder folder;
  {
    platform::Journal journal(folder.path(), "Brixolt", "1.0.0");
    journal.Write("Aufruf ohne Auftragsdatei: \"\"");
  }  // ended without an exit code
  EXPECT_THAT(Names(folder.path()).at(0), ContainsRegex("_ohne_Befehl\\.txt$"));
  EXPECT_THAT(OnlyJournal(folder.path()), HasSubstr("Exitcode: unbekannt\r\n"));
}

TEST(Journal, NeverShowsAHiddenTextAndKeepsEachLineOneLine) {
  testsupport::TempFolder folder;
  {
    platform::Journal journal(folder.path(), "Brixolt", "1.0.0");
    journal.NameAfter("SetAGB");
    journal.Hide("GEHE IMpa ssw0 rt");
    journal.Hide("GEHEIMpassw0rt");
    journal.Hide("abc");  // too short to hide safely: words would turn to stars
    journal.Write("Status: ERROR {\"message\":\"GEHEIMpassw0rt / GEHE IMpa ssw0 rt\"}\nzweite Zeile\x01");
    journal.WriteBlock("Antwort:", "<html>\r\nGEHEIMpassw0rt\r\n</html>");
    journal.End(1);
  }
  const std::string text = OnlyJournal(folder.path());
  EXPECT_THAT(text, Not(HasSubstr("GEHE")));
  EXPECT_THAT(text, HasSubstr("Status: ERROR {\"message\":\"*** / ***\"} zweite Zeile \r\n"));
  EXPECT_THAT(text, HasSubstr("  Antwort:\r\n      <html>\r\n      ***\r\n      </html>\r\n"));
}

// After a busy morning yesterday's runs are still there: every journal of
// the last 30 days stays, and at least the 50 newest.
TEST(Journal, KeepsThirtyDaysAndAtLeastTheFiftyNewestRuns) {
  testsupport::TempFolder folder;
  const auto now = std::chrono::system_clock::now();
  const auto yesterday = now - std::chrono::hours(24), longAgo = now - std::chrono::hours(24 * 31);
  for (int i = 0; i < 70; ++i) {
    testsupport::WriteAll(folder.File(platform::JournalFileName(yesterday + std::chrono::seconds(i), "PRODAnl")), "gestern");
  }
  for (int i = 0; i < 5; ++i) {
    testsupport::WriteAll(folder.File(platform::JournalFileName(longAgo + std::chrono::seconds(i), "PICSUpl")), "alt");
  }
  {
    platform::Journal journal(folder.path(), "Brixolt", "1.0.0");
    journal.NameAfter("TVMAIL");
    journal.End(0);
  }
  const auto names = Names(folder.path());
  EXPECT_EQ(names.size(), 71u);  // yesterday's 70 and this run's
  for (const auto& name : names) EXPECT_THAT(name, Not(HasSubstr("PICSUpl")));
}

TEST(Journal, KeepsTheFiftyNewestRunsAndNothingElseOfTheFolderIsTouched) {
  testsupport::TempFolder folder;
  for (int i = 0; i < 60; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "2020-01-01_0000%02d_PRODAnl.txt", i);
    testsupport::WriteAll(folder.File(name), "alt");
  }
  testsupport::WriteAll(folder.File("notiz.txt"), "vom Händler");
  testsupport::WriteAll(folder.File("2020-01-01_000000.bak"), "anderes");
  {
    platform::Journal journal(folder.path(), "Brixolt", "1.0.0");
    journal.NameAfter("TVMAIL");
    journal.End(0);
  }
  const auto names = Names(folder.path());
  EXPECT_EQ(names.size(), 52u);
  EXPECT_EQ(names.front(), "2020-01-01_000000.bak");
  EXPECT_EQ(names[1], "2020-01-01_000011_PRODAnl.txt");  // the 11 oldest are gone
  EXPECT_THAT(names.back(), "notiz.txt");
  EXPECT_THAT(names[names.size() - 2], HasSubstr("_TVMAIL.txt"));
}

TEST(Journal, AFolderThatCannotBeWrittenChangesNothing) {
  testsupport::TempFolder folder;
  testsupport::WriteAll(folder.File("datei"), "kein Ordner");
  platform::Journal journal(folder.File("datei") + "/brixolt", "Brixolt", "1.0.0");
  journal.NameAfter("PRODAnl");
  journal.Write("Status: fertig");
  journal.WriteBlock("Antwort:", "[]");
  journal.End(0);
  EXPECT_EQ(journal.path(), "");
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"datei"});
}

TEST(Journal, TextsAreValidUtf8WithoutControlCharacters) {
  const struct {
    std::string in, out;
  } kCases[] = {
      {"Lösche 4711.jpg", "Lösche 4711.jpg"},
      {"a\tb\r\nc\x7F", "a b  c "},
      {"\xC3", "?"},                 // cut in the middle of a character
      {"\xC0\xAF", "??"},            // overlong
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF0\x9F\x8D\xB7 Wein", "\xF0\x9F\x8D\xB7 Wein"},
      {std::string("MZ\x90\x00\x03", 5), "MZ?  "},  // an installer's first bytes
  };
  for (const auto& c : kCases) EXPECT_EQ(platform::Printable(c.in), c.out) << c.in;
}

TEST(Journal, FileNamesAndLocalTimes) {
  const auto when = std::chrono::system_clock::from_time_t(1797153302);  // 2026-12-13 09:15:02 UTC
  const char* const saved = std::getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  const struct {
    const char* zone;
    const char* time;
    const char* stamp;
  } kZones[] = {
      {"UTC0", "2026-12-13 09:15:02 +00:00", "2026-12-13_091502"},
      {"MEZ-1", "2026-12-13 10:15:02 +01:00", "2026-12-13_101502"},
      {"XYZ+5:30", "2026-12-13 03:45:02 -05:30", "2026-12-13_034502"},
  };
  for (const auto& zone : kZones) {
    setenv("TZ", zone.zone, 1);
    tzset();
    EXPECT_EQ(platform::LocalTimeText(when), zone.time) << zone.zone;
    EXPECT_EQ(platform::JournalFileName(when, "PRODAnl"), std::string(zone.stamp) + "_PRODAnl.txt");
  }
  if (saved != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_THAT(platform::JournalFileName(when, "SetBestellungen 501"), HasSubstr("_SetBestellungen_501.txt"));
  EXPECT_THAT(platform::JournalFileName(when, "..\\a/b:c*"), HasSubstr("____a_b_c_.txt"));
  EXPECT_THAT(platform::JournalFileName(when, ""), HasSubstr("_ohne_Befehl.txt"));
}

// ------------------------------------------------------------ the watchers

TEST(JournalTransport, WritesEachExchangeButNoHeaderAndKeepsTheStartOfAnOddAnswer) {
  testsupport::TempFolder folder;
  testsupport::FakeTransport wire;
  wire.Answer(200, "[{\"id\":1}]");
  wire.Answer(401, "{\"code\":\"rest_cannot_edit\"}" + std::string(3000, 'x'));
  wire.Answer(200, "<html>kein JSON</html>", "text/html");
  {
    platform::Journal journal(folder.path(), "Brixolt", "1.0.0");
    journal.NameAfter("SetAGB");
    platform::JournalTransport transport(wire, journal);
    platform::HttpRequest request;
    request.url = "https://shop.example/wp-json/wp/v2/pages?per_page=100&page=1";
    request.headers = {{"Authorization", "Basic c2hvcGFkbWluOkdFSEVJTQ=="}};
    transport.Send(request);
    transport.WriteLastAnswer(false);  // a good answer: nothing to keep
    request.method = "PUT";
    request.url = "https://shop.example/wp-json/wp/v2/pages/22";
    request.body = "{\"content\":\"<p>AGB</p>\"}";
    transport.Send(request);
    transport.WriteLastAnswer(false);
    transport.WriteLastAnswer(true);  // once is enough
    transport.Send(request);
    transport.WriteLastAnswer(false);
    EXPECT_THROW(transport.Send(request), platform::TransportError);
    transport.WriteLastAnswer(true);  // no answer: nothing
    journal.End(1);
  }
  const std::string text = OnlyJournal(folder.path());
  EXPECT_THAT(text, Not(HasSubstr("Basic")));
  EXPECT_THAT(text, Not(HasSubstr("c2hvcGFkbWluOkdFSEVJTQ")));
  EXPECT_THAT(text, ContainsRegex("  GET /wp-json/wp/v2/pages\\?per_page=100&page=1  200 OK, [0-9]+ ms, "
                                  "gesendet 0 B, empfangen 10 B\r\n"));
  EXPECT_THAT(text, ContainsRegex("  PUT /wp-json/wp/v2/pages/22  401 Error, [0-9]+ ms, gesendet 24 B, "
                                  "empfangen 3027 B\r\n[0-9:.]{12}  Antwort auf PUT /wp-json/wp/v2/pages/22 "
                                  "\\(die ersten 2048 Bytes\\):\r\n      \\{\"code\":\"rest_cannot_edit\"\\}x{2021}\r\n"));
  EXPECT_THAT(text, HasSubstr("      <html>kein JSON</html>\r\n"));
  EXPECT_THAT(text, ContainsRegex("  PUT /wp-json/wp/v2/pages/22  fehlgeschlagen: Keine Verbindung "
                                  "m..glich, oder sie wurde unterbrochen\\., [0-9]+ ms, gesendet 24 B\r\nEnde"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '{'), 1);  // the refusal's start, once
}

// Each hop of a redirect is an exchange of its own, with where it leads
// (without a user and password written into the address).
TEST(JournalTransport, WritesWhereARedirectLeads) {
  testsupport::TempFolder folder;
  testsupport::FakeTransport wire;
  wire.Redirect(301, "https://kunde:geheim@shop.example/neu/wp-json/wp/v2/media");
  wire.Redirect(302, "");
  {
    platform::Journal journal(folder.path(), "Brixolt", "1.0.0");
    journal.NameAfter("PICSUpl");
    platform::JournalTransport transport(wire, journal);
    platform::HttpRequest request;
    request.method = "POST";
    request.url = "http://shop.example/wp-json/wp/v2/media";
    request.body = "JPEG";
    transport.Send(request);
    transport.Send(request);
    journal.End(0);
  }
  const std::string text = OnlyJournal(folder.path());
  EXPECT_THAT(text, ContainsRegex("  POST /wp-json/wp/v2/media  301 Moved, [0-9]+ ms, gesendet 4 B, empfangen 0 B, "
                                  "umgeleitet nach https://shop.example/neu/wp-json/wp/v2/media\r\n"));
  EXPECT_THAT(text, ContainsRegex("  POST /wp-json/wp/v2/media  302 Moved, [0-9]+ ms, gesendet 4 B, empfangen 0 B\r\n"));
  EXPECT_THAT(text, Not(HasSubstr("geheim")));
}

TEST(JournalTransport, CountsAndKeepsTheStartOfAnAnswerHandedToASink) {
  // A transport that hands the answer over in pieces, as a download does.
  struct Sinking : platform::Transport {
    platform::HttpResponse Send(const platform::HttpRequest& request) override {
      platform::HttpResponse head{404, "Not Found", "text/html", {}};
      for (const std::string& piece : {std::string(1500, 'a'), std::string(1500, 'b')}) {
        if (!request.onBody(head, piece)) throw platform::TransportError(platform::FailureKind::Cancelled);
      }
      return head;
    }
  } wire;
  testsupport::TempFolder folder;
  std::size_t handedOn = 0;
  {
    platform::Journal journal(folder.path(), "Pavento", "1.0.0");
    journal.NameAfter("Access 2016");
    platform::JournalTransport transport(wire, journal);
    platform::HttpRequest request;
    request.url = "http://download.example/dnldat/MSA/2016/x.exe";
    request.onBody = [&handedOn](const platform::HttpResponse&, std::string_view bytes) {
      handedOn += bytes.size();
      return true;
    };
    transport.Send(request);
    transport.WriteLastAnswer(false);
    journal.End(0);
  }
  EXPECT_EQ(handedOn, 3000u);  // the program's sink got every byte
  const std::string text = OnlyJournal(folder.path());
  EXPECT_THAT(text, HasSubstr("  GET /dnldat/MSA/2016/x.exe  404 Not Found, "));
  EXPECT_THAT(text, HasSubstr(", gesendet 0 B, empfangen 3000 B\r\n"));
  EXPECT_THAT(text, HasSubstr("      " + std::string(1500, 'a') + std::string(548, 'b') + "\r\n"));
}

TEST(JournalWindow, WritesWhatTheMerchantSawButNeitherSecretNorWholeUser) {
  testsupport::TempFolder folder;
  testsupport::FakeWindow window;
  testsupport::FakeTransport wire;
  wire.Answer(400, "{\"code\":\"woocommerce_rest_cannot_view\"}");
  {
    brixolt::JobJournal journal(folder.path(), window, wire, "-fn:=C:\\rest\\artikel|||.txt");
    brixolt::Window& watched = journal.window();
    watched.ShowField(brixolt::JobField::EURL, "https://ck_user:cs_pass@shop.example/wp-json/wc/v3");
    watched.ShowField(brixolt::JobField::ECK, "ck_0123456789abcdef4711");
    watched.ShowField(brixolt::JobField::ECS, "cs_GEHEIM0123456789");
    watched.ShowField(brixolt::JobField::ecmd, "PRODAnl");
    watched.ShowField(brixolt::JobField::Eofn, "C:\\rest\\ergebnis.txt");
    watched.ShowStatus("Lese KORVANEL-Daten ", brixolt::StatusKind::Plain);
    watched.ShowStatus("Lese KORVANEL-Daten ", brixolt::StatusKind::Plain);
    platform::HttpRequest request;
    request.url = "https://shop.example/wp-json/wc/v3/products/categories?per_page=100";
    journal.transport().Send(request);
    watched.ShowStatus("ERROR {\"code\":\"woocommerce_rest_cannot_view\"} cs_GEHEIM0123456789", brixolt::StatusKind::Error);
    watched.ShowErrorBox("REST-Anforderung fehlgeschlagen: Couldn't connect to server");
    journal.ProgramEnded(1);
  }
  // The real window saw everything, the secret's field included.
  EXPECT_EQ(window.url, "https://ck_user:cs_pass@shop.example/wp-json/wc/v3");
  EXPECT_EQ(window.statuses.size(), 3u);
  EXPECT_EQ(window.errorBoxes.size(), 1u);
  EXPECT_THAT(Names(folder.path()).at(0), HasSubstr("_PRODAnl.txt"));
  const std::string text = OnlyJournal(folder.path());
  EXPECT_THAT(text, AllOf(Not(HasSubstr("cs_GEHEIM")), Not(HasSubstr("0123456789abcdef")), Not(HasSubstr("ck_user"))));
  EXPECT_THAT(text, HasSubstr("  Auftragsdatei: C:\\rest\\artikel1.txt\r\n"));
  EXPECT_THAT(text, HasSubstr("  Shop: https://shop.example/wp-json/wc/v3\r\n"));
  EXPECT_THAT(text, HasSubstr("  Benutzer: \xE2\x80\xA6" "4711\r\n"));
  EXPECT_THAT(text, HasSubstr("  Befehl: PRODAnl\r\n"));
  EXPECT_THAT(text, HasSubstr("  Ergebnisdatei: C:\\rest\\ergebnis.txt\r\n"));
  EXPECT_EQ(text.find("Lese KORVANEL-Daten"), text.rfind("Lese KORVANEL-Daten"));  // a repeat is no change
  EXPECT_THAT(text, ContainsRegex("Status: ERROR \\{\"code\":\"woocommerce_rest_cannot_view\"\\} \\*\\*\\*\r\n"
                                  "[0-9:.]{12}  Antwort auf GET /wp-json/wc/v3/products/categories\\?per_page=100"));
  EXPECT_THAT(text, HasSubstr("  Fehlerfenster: REST-Anforderung fehlgeschlagen: Couldn't connect to server\r\n"));
}

}  // namespace
