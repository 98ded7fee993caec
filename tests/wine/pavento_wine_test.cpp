// pavento.exe under Wine: the version picked and the button pressed through
// the window, the installer downloaded from a server of the test on
// 127.0.0.1, its signature checked by Windows' own WinVerifyTrust, saved,
// started through the shell and waited for. The installers are the stand-in
// program signed for the suite with certificates made for it; its test root
// is trusted inside the suite's Wine prefix only, and only while it runs, and
// so are Microsoft's roots for two files Microsoft signed (fetched once from
// the npm registry; without it those cases are skipped).
#include <httplib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "resources.h"
#include "support/local_server.h"
#include "support/process.h"
#include "wine_session.h"

namespace {

using testing::HasSubstr;
using testsupport::ReadAll;
using winetest::WinPath;

constexpr int kA2007 = PAVENTO_A2007, kA2010 = PAVENTO_A2010, kA2013 = PAVENTO_A2013, kA2016 = PAVENTO_A2016,
              kButton2 = PAVENTO_BUTTON2, kButton1 = PAVENTO_BUTTON1, kStatusBar1 = PAVENTO_STATUSBAR1;
constexpr char kForm[] = "TForm15";
constexpr char kCaption[] = "ACCESS Laufzeitversion";
constexpr char kPath2007[] = "/dnldat/MSA/2007/AccessRuntime.exe";
constexpr char kPath2010[] = "/dnldat/MSA/2010/AccessRuntime.exe";
constexpr char kPath2013[] = "/dnldat/MSA/2013/AccessRuntime_x86_de-de.exe";
constexpr char kPath2016[] = "/dnldat/MSA/2016/accessruntime_4288-1001_x86_de-de.exe";

struct Arrival {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // without the library's own
};

// The names in a folder.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

class PaventoUnderWine : public ::testing::Test {
 protected:
  // Certificates and signed installers once for the suite (sign_test_installers.sh).
  static void SetUpTestSuite() {
    signing_ = new testsupport::TempFolder;
    const auto made = testsupport::Run({"/bin/sh",
                                        {KORVANEL_WINE_TEST_DIR "/sign_test_installers.sh",
                                         winetest::WindowsHelper("fake_installer"), signing_->path(),
                                         KORVANEL_LEGACY_TIMESTAMP}});
    ASSERT_EQ(made.exitCode, 0) << made.standardError;
    // Microsoft's own files are kept in the build folder once fetched.
    testsupport::ProgramRun fetch{"/bin/sh", {KORVANEL_WINE_TEST_DIR "/microsoft_signed_files.sh", MicrosoftFolder()}};
    fetch.timeout = std::chrono::minutes(5);
    const auto fetched = testsupport::Run(fetch);
    ASSERT_NE(fetched.exitCode, 1) << fetched.standardError;
    microsoftFiles_ = fetched.exitCode == 0;
    missingMicrosoftFiles_ = fetched.timedOut ? "npm pack nach 5 Minuten abgebrochen" : fetched.standardError;
    for (const std::string& root : Roots()) {
      const auto trusted = winetest::RunWine({winetest::WindowsHelper("trust_root"), {"add", WinPath(root)}});
      ASSERT_EQ(trusted.exitCode, 0) << root << ": " << trusted.standardError;
    }
  }
  static void TearDownTestSuite() {
    // The prefix may be the caller's own (WINEPREFIX): leave it as it was.
    for (const std::string& root : Roots()) {
      winetest::RunWine({winetest::WindowsHelper("trust_root"), {"remove", WinPath(root)}});
    }
    delete signing_;
    signing_ = nullptr;
  }
  static std::string MicrosoftFolder() { return KORVANEL_WINE_FIXTURE_DIR "/microsoft"; }
  // The test root, and Microsoft's for its signers and its time-stamp authority.
  static std::vector<std::string> Roots() {
    std::vector<std::string> roots{signing_->File("root.der")};
    if (microsoftFiles_) {
      roots.push_back(MicrosoftFolder() + "/root-2011.der");
      roots.push_back(MicrosoftFolder() + "/root-2010.der");
    }
    return roots;
  }
  static std::string Installer(const std::string& name) { return ReadAll(signing_->File(name + ".exe")).value_or(""); }

  void SetUp() override {
    installer_ = Installer("microsoft");
    ASSERT_FALSE(installer_.empty());
    Answer(kPath2013, installer_);
    Answer(kPath2007, "", "/anderswo/AccessRuntime.exe");
    for (const char* path : {kPath2007, kPath2010, kPath2013, kPath2016}) {
      download_.server.Get(path, [this](const httplib::Request& request, httplib::Response& response) {
        Arrival arrival{request.method, request.path, {}};
        for (const auto& [name, value] : request.headers) {
          if (name != "Host" && name != "Connection" && name != "Content-Length" && name != "REMOTE_ADDR" &&
              name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
            arrival.headers.emplace_back(name, value);
          }
        }
        std::lock_guard lock(mutex_);
        arrivals_.push_back(std::move(arrival));
        const auto& [bytes, redirect] = answers_[request.path];
        if (!redirect.empty()) {
          response.set_redirect(redirect);
        } else {
          response.set_content(bytes, "application/octet-stream");
        }
      });
    }
    download_.Start();
  }

  // What the server answers for a path: these bytes, or a redirect.
  void Answer(const std::string& path, std::string bytes, std::string redirect = "") {
    std::lock_guard lock(mutex_);
    answers_[path] = {std::move(bytes), std::move(redirect)};
  }

  std::future<testsupport::ProgramResult> StartPavento() {
    winetest::WineRun run{winetest::WindowsProgram("pavento"), {WinPath(folder_.path())}};
    run.environment = {{"PAVENTO_DOWNLOAD_HOST", download_.HostAndPort()}};
    return std::async(std::launch::async, [run] { return winetest::RunWine(run); });
  }

  std::vector<Arrival> Arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }

  // What Pavento's signature check says of a file: "verdict<TAB>signer<TAB>cause".
  static std::string Verdict(const std::string& file) {
    const auto checked = winetest::RunWine({winetest::WindowsHelper("signature_check"), {WinPath(file)}});
    const std::string& line = checked.standardOutput;
    // Without the time it took.
    return line.substr(0, line.rfind('\t'));
  }

  static testsupport::TempFolder* signing_;
  static bool microsoftFiles_;
  static std::string missingMicrosoftFiles_;
  std::mutex mutex_;
  std::vector<Arrival> arrivals_;
  std::map<std::string, std::pair<std::string, std::string>> answers_;
  std::string installer_;
  testsupport::TempFolder folder_;
  testsupport::LocalServer download_;
};

testsupport::TempFolder* PaventoUnderWine::signing_ = nullptr;
bool PaventoUnderWine::microsoftFiles_ = false;
std::string PaventoUnderWine::missingMicrosoftFiles_;

TEST_F(PaventoUnderWine, DownloadsTheChosenInstallerStartsItAndWaitsForIt) {
  auto running = StartPavento();
  ASSERT_EQ(winetest::Probe({"find", kForm, "60000"}).exitCode, 0) << "no window";

  const auto view = winetest::LookAt(kForm);
  EXPECT_EQ(view.caption, kCaption);
  EXPECT_EQ(view.clientWidth, 533);
  EXPECT_EQ(view.clientHeight, 169);
  EXPECT_TRUE(view.taskbarButton);
  // Position and size of every control, in tab order.
  std::vector<std::string> controls;
  for (const auto& c : view.controls) {
    controls.push_back(std::to_string(c.left) + "," + std::to_string(c.top) + " " + std::to_string(c.width) + "x" +
                       std::to_string(c.height) + (c.tabStop ? " tab " : " ") + c.text);
  }
  EXPECT_EQ(controls, (std::vector<std::string>{
                          "8,8 161x137 ACCESS Laufzeitversion",
                          "48,48 113x17 tab Access 2007",
                          "48,71 113x17 Access 2010",
                          "48,94 113x17 Access 2013",
                          "48,117 113x17 Access 2016",
                          "435,120 75x25 tab abbrechen",
                          "224,120 187x25 tab herunterladen und installieren",
                          "0,150 533x19 " + WinPath(folder_.path()),
                      }));
  EXPECT_NE(winetest::Screenshot(kCaption, "pavento"), "");

  EXPECT_EQ(winetest::Probe({"click", kForm, std::to_string(kA2013)}).exitCode, 0);
  EXPECT_EQ(winetest::Probe({"command", kForm, std::to_string(kButton1)}).exitCode, 0);
  const auto run = running.get();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.timedOut);

  EXPECT_EQ(ReadAll(folder_.File("ACCESSRuntime.exe")), installer_);
  // Pavento ended only after the installer had.
  EXPECT_EQ(ReadAll(folder_.File("installer.log")), "gestartet\r\nbeendet\r\n");
  const auto arrivals = Arrivals();
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].method + " " + arrivals[0].path, std::string("GET ") + kPath2013);
  EXPECT_EQ(arrivals[0].headers,
            (std::vector<std::pair<std::string, std::string>>{
                {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
                {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}}));
}

TEST_F(PaventoUnderWine, ARedirectIsNotFollowedAndTheWindowStays) {
  auto running = StartPavento();
  ASSERT_EQ(winetest::Probe({"find", kForm, "60000"}).exitCode, 0) << "no window";
  EXPECT_EQ(winetest::Probe({"command", kForm, std::to_string(kButton1)}).exitCode, 0);
  const auto box = winetest::Probe({"errorbox", "60000"});
  ASSERT_EQ(box.exitCode, 0) << "no error box";
  EXPECT_THAT(box.standardOutput, HasSubstr("Der Download ist fehlgeschlagen"));
  EXPECT_EQ(winetest::LookAt(kForm).caption, kCaption);
  EXPECT_EQ(winetest::Probe({"command", kForm, std::to_string(kButton2)}).exitCode, 0);
  EXPECT_EQ(running.get().exitCode, 0);
  ASSERT_EQ(Arrivals().size(), 1u);
  EXPECT_EQ(Arrivals()[0].path, kPath2007);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("ACCESSRuntime.exe")));
}

TEST_F(PaventoUnderWine, AbbrechenWhileTheInstallerRunsTakesEffectWhenItHasEnded) {
  auto running = StartPavento();
  ASSERT_EQ(winetest::Probe({"find", kForm, "60000"}).exitCode, 0) << "no window";
  EXPECT_EQ(winetest::Probe({"click", kForm, std::to_string(kA2013)}).exitCode, 0);
  EXPECT_EQ(winetest::Probe({"command", kForm, std::to_string(kButton1)}).exitCode, 0);
  for (int i = 0; i < 600 && !std::filesystem::exists(folder_.File("installer.log")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The window takes the press while it waits, and closes only afterwards.
  EXPECT_EQ(winetest::Probe({"command", kForm, std::to_string(kButton2)}).exitCode, 0);
  EXPECT_EQ(running.get().exitCode, 0);
  EXPECT_EQ(ReadAll(folder_.File("installer.log")), "gestartet\r\nbeendet\r\n");
}

// Each installer that is not Microsoft's own, signed and unaltered, is
// refused with its cause on the status bar, deleted and never started; the
// window then takes the next choice.
TEST_F(PaventoUnderWine, RefusesEveryInstallerThatMicrosoftDidNotSign) {
  const struct {
    int radio;
    const char* path;
    const char* file;
    const char* cause;
  } cases[] = {
      {kA2007, kPath2007, "unsigned", " (die Datei trägt keine Signatur)"},
      {kA2010, kPath2010, "tampered", " (die Datei wurde nach dem Signieren verändert)"},
      {kA2013, kPath2013, "other", ", sondern von \xE2\x80\x9E" "Andere Firma GmbH\xE2\x80\x9C"},
      {kA2016, kPath2016, "self", " (Windows vertraut dem Zertifikat der Signatur nicht)"},
      // Expired in 2021 and signed without a timestamp.
      {kA2007, kPath2007, "expired", " (das Zertifikat der Signatur ist abgelaufen)"},
      // Expired in 2021 and stamped after that.
      {kA2010, kPath2010, "late-rfc3161", " (das Zertifikat der Signatur galt zur Zeit ihres Zeitstempels nicht)"},
      // Wine takes the time of this countersignature unchecked.
      {kA2013, kPath2013, "altered-countersigned",
       " (das Zertifikat der Signatur ist abgelaufen, und ihr Zeitstempel lässt sich nicht prüfen)"},
  };
  auto running = StartPavento();
  ASSERT_EQ(winetest::Probe({"find", kForm, "60000"}).exitCode, 0) << "no window";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = Installer(c.file);
    ASSERT_FALSE(bytes.empty());
    Answer(c.path, bytes);
    const std::size_t before = Arrivals().size();
    EXPECT_EQ(winetest::Probe({"click", kForm, std::to_string(c.radio)}).exitCode, 0);
    EXPECT_EQ(winetest::Probe({"command", kForm, std::to_string(kButton1)}).exitCode, 0);
    std::string status;
    for (int i = 0; i < 120 && status.find("gestartet.") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      const auto view = winetest::LookAt(kForm);
      if (const auto* bar = view.ById(kStatusBar1); bar != nullptr) status = bar->text;
    }
    EXPECT_EQ(status, std::string("Die heruntergeladene Datei ist nicht von Microsoft signiert") + c.cause +
                          "; sie wurde gelöscht und nicht gestartet.");
    EXPECT_THAT(FilesIn(folder_.path()), testing::IsEmpty());
    ASSERT_EQ(Arrivals().size(), before + 1);
    EXPECT_EQ(Arrivals().back().path, c.path);
  }
  // Nothing was started (the stand-in would have left installer.log), and
  // the window is still there, ready.
  EXPECT_EQ(winetest::LookAt(kForm).caption, kCaption);
  EXPECT_EQ(winetest::Probe({"command", kForm, std::to_string(kButton2)}).exitCode, 0);
  EXPECT_EQ(running.get().exitCode, 0);
  EXPECT_THAT(FilesIn(folder_.path()), testing::IsEmpty());
}

// A certificate that has expired since still signs, when a timestamp shows
// that it signed while valid: the installer is saved and started.
TEST_F(PaventoUnderWine, StartsAnInstallerStampedWhileItsCertificateWasValid) {
  const std::string stamped = Installer("stamped-rfc3161");
  ASSERT_FALSE(stamped.empty());
  Answer(kPath2013, stamped);
  auto running = StartPavento();
  ASSERT_EQ(winetest::Probe({"find", kForm, "60000"}).exitCode, 0) << "no window";
  EXPECT_EQ(winetest::Probe({"click", kForm, std::to_string(kA2013)}).exitCode, 0);
  EXPECT_EQ(winetest::Probe({"command", kForm, std::to_string(kButton1)}).exitCode, 0);
  EXPECT_EQ(running.get().exitCode, 0);
  EXPECT_TRUE(ReadAll(folder_.File("ACCESSRuntime.exe")) == stamped) << "nicht gespeichert";
  EXPECT_EQ(ReadAll(folder_.File("installer.log")), "gestartet\r\nbeendet\r\n");
}

// The chain is judged as of a timestamp only when the timestamp holds: its
// authority's signature over it, that it stamps this signature, and the
// authority's chain; else as of now. Wine's WinVerifyTrust checks none of it.
TEST_F(PaventoUnderWine, SignatureCheckJudgesTheChainAsOfAVerifiedTimestamp) {
  const std::string trusted = "vertraut\tMicrosoft Corporation\t";
  const std::string expired = "abgelehnt\t\tdas Zertifikat der Signatur ist abgelaufen";
  const std::string unverified = expired + ", und ihr Zeitstempel lässt sich nicht prüfen";
  const std::string late = "abgelehnt\t\tdas Zertifikat der Signatur galt zur Zeit ihres Zeitstempels nicht";
  const struct {
    const char* file;
    std::string verdict;
  } cases[] = {
      {"stamped-rfc3161", trusted},
      {"stamped-countersigned", trusted},
      {"late-rfc3161", late},
      {"late-countersigned", late},
      {"altered-rfc3161", unverified},
      {"altered-countersigned", unverified},
      {"stranger-rfc3161", unverified},
      {"plain-countersigned", unverified},
      // A certificate for lifetime signing ends its signatures, timestamp or not.
      {"lifetime-rfc3161", expired},
      // Wine would judge it as of the file's date.
      {"expired-dated", expired},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Verdict(signing_->File(std::string(c.file) + ".exe")), c.verdict) << c.file;
  }
}

// Two files Microsoft signed: one of 2023 whose certificate and intermediate
// have expired since (an RFC 3161 timestamp of Microsoft's authority), one
// whose certificate is still valid.
TEST_F(PaventoUnderWine, SignatureCheckTrustsFilesMicrosoftSigned) {
  if (!microsoftFiles_) GTEST_SKIP() << "ohne Microsofts Dateien: " << missingMicrosoftFiles_;
  for (const char* file : {"signed-2023.dll", "signed-2026.dll"}) {
    EXPECT_EQ(Verdict(MicrosoftFolder() + "/" + file), "vertraut\tMicrosoft Corporation\t") << file;
  }
}

}  // namespace
