#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pavento/PaventoU.h"
#include "pavento/settings.h"
#include "support/process.h"

namespace {

#ifdef _WIN32
const std::string kSeparator = "\\";
#else
const std::string kSeparator = "/";
#endif

TEST(PaventoTargetFile, JoinsTheFolderWithTheInstallerName) {
  const struct {
    std::string workpath;
    std::string expected;
  } cases[] = {
      {"D:\\Daten\\", "D:\\Daten\\ACCESSRuntime.exe"},
      {"D:\\Daten", "D:\\Daten" + kSeparator + "ACCESSRuntime.exe"},
      {"D:\\Daten/", "D:\\Daten/ACCESSRuntime.exe"},
      {"D:", "D:ACCESSRuntime.exe"},
      {"/home/wein/Dokumente", "/home/wein/Dokumente/ACCESSRuntime.exe"},
      {"/home/wein/Dokumente/", "/home/wein/Dokumente/ACCESSRuntime.exe"},
      {"", "ACCESSRuntime.exe"},
      {"Eigene Dateien (Müller)", "Eigene Dateien (Müller)" + kSeparator + "ACCESSRuntime.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pavento::TargetFile(c.workpath), c.expected) << c.workpath;
  }
}

TEST(PaventoTargetFile, RefusesFoldersWithCharactersNoPathMayHold) {
  const std::vector<std::string> refused = {"D:\\Da|ten", "C:\\a<b", "C:\\a>b", "C:\\\"x\"", "C:\\*", "C:\\wo?", std::string("C:\\a\tb"),
        std::string("C:\\a\nb"), std::string("C:\\a\0b", 6)};
  for (const auto& workpath : refused) {
    EXPECT_THROW(pavento::TargetFile(workpath), std::invalid_argument) << workpath;
  }
}

TEST(PaventoProgress, ShowsWholeKilobytesRoundedTowardZero) {
  const struct {
    std::int64_t workCount;
    const char* expected;
  } cases[] = {
      {0, "Laden ... 0 KB"},
      {1023, "Laden ... 0 KB"},
      {1024, "Laden ... 1 KB"},
      {1536000, "Laden ... 1500 KB"},
      {1537023, "Laden ... 1500 KB"},
      {-1023, "Laden ... 0 KB"},
      {-2048, "Laden ... -2 KB"},
      {std::numeric_limits<std::int64_t>::max(), "Laden ... 9007199254740991 KB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pavento::ProgressText(c.workCount), c.expected) << c.workCount;
  }
}

TEST(PaventoSettings, EnvironmentBeatsIniWhichBeatsTheDefault) {
  const std::string ini = "; Pavento\r\n[Allgemein]\r\nHost=falsch\r\n[ download ]\r\n  host = 10.0.0.5:8080 \r\n";
  EXPECT_EQ(pavento::HostFromIni(ini), "10.0.0.5:8080");
  EXPECT_EQ(pavento::DownloadHost("127.0.0.1:4711", ini), "127.0.0.1:4711");
  EXPECT_EQ(pavento::DownloadHost("", ini), "10.0.0.5:8080");
  EXPECT_EQ(pavento::DownloadHost("  ", "[Download]\nHost=\n"), pavento::kDefaultDownloadHost);
  EXPECT_EQ(pavento::DownloadHost("", "Host=ohne.abschnitt\n"), pavento::kDefaultDownloadHost);
}

TEST(PaventoSettings, AcceptsOnlyAHostWithAnOptionalPort) {
  for (const char* host : {"download.example.de", "127.0.0.1:8080", "[::1]:80", "[::1]", "server_1"}) {
    EXPECT_TRUE(pavento::IsValidHost(host)) << host;
  }
  for (const char* host : {"", ":80", "host:", "host:99999", "host:8a", "user:pw@host", "host/andere/datei?",
                           "host name", "[::1", "[]:80", "host#x"}) {
    EXPECT_FALSE(pavento::IsValidHost(host)) << host;
  }
}

// A window whose pending messages are whatever the test puts in.
class ScriptedWindow : public pavento::Window {
 public:
  bool Checked(pavento::RadioButton button) const override { return button == checked; }
  void Check(pavento::RadioButton button) override { checked = button; }
  void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
  void ShowErrorBox(std::string_view message) override { errors.emplace_back(message); }
  void ProcessMessages() override {
    if (pending) std::exchange(pending, nullptr)();
  }
  void Close() override { closed = true; }

  pavento::RadioButton checked = pavento::RadioButton::A2016;
  std::function<void()> pending;
  std::vector<std::string> statuses;
  std::vector<std::string> errors;
  bool closed = false;
};

// Reports progress until the request gives up, like the real transport.
class DrippingTransport : public platform::Transport {
 public:
  platform::HttpResponse Send(const platform::HttpRequest& request) override {
    ++sends;
    for (std::uint64_t received = 0; received < 10 * 1024; received += 1024) {
      if (!request.onProgress(received)) throw platform::TransportError(platform::FailureKind::Cancelled);
    }
    return {200, "OK", "", "#!/bin/sh\n"};
  }
  int sends = 0;
};

TEST(PaventoForm, IgnoresASecondPressAndAbandonsOnAbbrechen) {
  testsupport::TempFolder folder;
  ScriptedWindow window;
  DrippingTransport transport;
  pavento::TForm15 form(window, transport, {folder.path(), "", "127.0.0.1:1"});
  form.FormShow();
  EXPECT_TRUE(window.Checked(pavento::RadioButton::A2007));
  window.pending = [&] {
    form.Button1Click();
    form.Button2Click();
  };
  form.Button1Click();
  EXPECT_EQ(transport.sends, 1);
  EXPECT_TRUE(window.closed);
  EXPECT_TRUE(window.errors.empty());
  EXPECT_EQ(window.statuses, (std::vector<std::string>{folder.path(), "Laden ... 0 KB"}));
  EXPECT_FALSE(testsupport::ReadAll(folder.File("ACCESSRuntime.exe")).has_value());
}

}  // namespace
