// pavento.exe under Wine: the version picked and the button pressed through
// the window, the installer downloaded from a server of the test on
// 127.0.0.1, saved, started through the shell and waited for.
#include <httplib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "resources.h"
#include "support/process.h"
#include "wine_session.h"

namespace {

using testing::HasSubstr;
using testsupport::ReadAll;
using winetest::WinPath;

constexpr int kA2013 = PAVENTO_A2013, kButton2 = PAVENTO_BUTTON2, kButton1 = PAVENTO_BUTTON1;
constexpr char kForm[] = "TForm15";
constexpr char kCaption[] = "ACCESS Laufzeitversion";
constexpr char kPath2007[] = "/dnldat/MSA/2007/AccessRuntime.exe";
constexpr char kPath2013[] = "/dnldat/MSA/2013/AccessRuntime_x86_de-de.exe";

struct Arrival {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // without the library's own
};

class PaventoUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    installer_ = ReadAll(winetest::WindowsHelper("fake_installer")).value_or("");
    ASSERT_FALSE(installer_.empty());
    const auto log = [this](const httplib::Request& request) {
      Arrival arrival{request.method, request.path, {}};
      for (const auto& [name, value] : request.headers) {
        if (name != "Host" && name != "Connection" && name != "Content-Length" && name != "REMOTE_ADDR" &&
            name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
          arrival.headers.emplace_back(name, value);
        }
      }
      std::lock_guard lock(mutex_);
      arrivals_.push_back(std::move(arrival));
    };
    server_.Get(kPath2013, [this, log](const httplib::Request& request, httplib::Response& response) {
      log(request);
      response.set_content(installer_, "application/octet-stream");
    });
    server_.Get(kPath2007, [log](const httplib::Request& request, httplib::Response& response) {
      log(request);
      response.set_redirect("/anderswo/AccessRuntime.exe");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void TearDown() override {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::future<testsupport::ProgramResult> StartPavento() {
    winetest::WineRun run{winetest::WindowsProgram("pavento"), {WinPath(folder_.path())}};
    run.environment = {{"PAVENTO_DOWNLOAD_HOST", "127.0.0.1:" + std::to_string(port_)}};
    return std::async(std::launch::async, [run] { return winetest::RunWine(run); });
  }

  std::vector<Arrival> Arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<Arrival> arrivals_;
  std::string installer_;
  testsupport::TempFolder folder_;
};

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

}  // namespace
