#include "wine_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace winetest {
namespace {

namespace fs = std::filesystem;

std::string WindowsBuild() {
  const char* given = std::getenv("KORVANEL_WIN_BUILD");
  return given != nullptr && *given != '\0' ? given : KORVANEL_WIN_BUILD_DIR;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

class WineSession : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "The Wine tests show windows: run them under xvfb-run.";
    ASSERT_TRUE(fs::exists(WindowsProgram("brixolt"))) << "missing " << WindowsProgram("brixolt")
                                                       << ": build the preset win first";
    ASSERT_EQ(Shell("command -v wine >/dev/null"), 0) << "wine is not installed";
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || *prefix == '\0') {
      std::string pattern = (fs::temp_directory_path() / "korvanel-wine-XXXXXX").string();
      ASSERT_NE(mkdtemp(pattern.data()), nullptr);
      ownPrefix_ = pattern;
      setenv("WINEPREFIX", ownPrefix_.c_str(), 1);
    }
    setenv("WINEDEBUG", "-all", 1);
    // No questions about installing Wine's .NET and HTML engines.
    setenv("WINEDLLOVERRIDES", "mscoree=d;mshtml=d", 1);
    // One lasting wineserver: every program starts quicker, and Wine's own
    // helper processes never hang on to a test's pipes.
    Shell("wineserver -p >/dev/null 2>&1");
    ASSERT_EQ(Shell("timeout 300 wineboot -i >/dev/null 2>&1"), 0) << "wineboot failed";
    // Wine draws the window frames itself, so that the screenshots show the
    // captions without a window manager.
    Shell("timeout 60 wine reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f >/dev/null 2>&1");
  }

  void TearDown() override {
    Shell("wineserver -k >/dev/null 2>&1");
    if (!ownPrefix_.empty()) {
      Shell("timeout 30 wineserver -w >/dev/null 2>&1");
      std::error_code ignored;
      fs::remove_all(ownPrefix_, ignored);
    }
  }

 private:
  std::string ownPrefix_;
};

[[maybe_unused]] const auto* const session = ::testing::AddGlobalTestEnvironment(new WineSession);

}  // namespace

std::string WinPath(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string WindowsProgram(const std::string& name) { return WindowsBuild() + "/bin/" + name + ".exe"; }
std::string WindowsHelper(const std::string& name) { return WindowsBuild() + "/test-helpers/" + name + ".exe"; }

testsupport::ProgramResult RunWine(const WineRun& wine) {
  testsupport::TempFolder output;
  // The output goes to files, so the runner's own time limit, which watches
  // the output, cannot see a hang: `timeout` ends the program.
  const std::string seconds = std::to_string((wine.timeout.count() + 999) / 1000);
  testsupport::ProgramRun run{"/bin/sh",
                              {"-c", "out=$1; err=$2; shift 2; exec \"$@\" >\"$out\" 2>\"$err\" </dev/null", "sh",
                               output.File("out"), output.File("err"), "timeout", "-k", "5", seconds, "wine",
                               wine.exe}};
  run.arguments.insert(run.arguments.end(), wine.arguments.begin(), wine.arguments.end());
  run.environment = wine.environment;
  run.timeout = wine.timeout + std::chrono::seconds(10);
  testsupport::ProgramResult result = testsupport::Run(run);
  // timeout's own code for a program it had to end.
  result.timedOut = result.timedOut || result.exitCode == 124 || result.exitCode == 137;
  result.standardOutput = testsupport::ReadAll(output.File("out")).value_or("");
  result.standardError = testsupport::ReadAll(output.File("err")).value_or("");
  return result;
}

testsupport::ProgramResult Probe(const std::vector<std::string>& arguments) {
  WineRun run{WindowsHelper("win_probe"), arguments};
  run.timeout = std::chrono::seconds(30);
  return RunWine(run);
}

const Control* FormView::ById(int id) const {
  for (const Control& control : controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

FormView LookAt(const std::string& windowClass) {
  FormView view;
  const auto result = Probe({"controls", windowClass});
  if (result.exitCode != 0) return view;
  std::istringstream lines(result.standardOutput);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (!fields.empty() && fields[0] == "form" && fields.size() >= 5) {
      view.caption = fields[1];
      view.clientWidth = std::stoi(fields[2]);
      view.clientHeight = std::stoi(fields[3]);
      view.taskbarButton = fields[4] == "1";
    } else if (fields.size() >= 8) {
      Control control;
      control.id = std::stoi(fields[0]);
      control.className = fields[1];
      control.left = std::stoi(fields[2]);
      control.top = std::stoi(fields[3]);
      control.width = std::stoi(fields[4]);
      control.height = std::stoi(fields[5]);
      control.visible = fields[6] == "1";
      control.tabStop = fields[7] == "1";
      control.text = fields.size() > 8 ? fields[8] : "";
      view.controls.push_back(control);
    }
  }
  return view;
}

std::string Screenshot(const std::string& caption, const std::string& name) {
  const auto tree = testsupport::Run({"/usr/bin/xwininfo", {"-root", "-tree"}});
  std::istringstream lines(tree.standardOutput);
  std::string id;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"" + caption + "\"") == std::string::npos) continue;
    std::istringstream words(line);
    words >> id;
  }
  if (id.empty()) return {};
  const std::string folder = WindowsBuild() + "/screenshots";
  fs::create_directories(folder);
  const std::string file = folder + "/" + name + ".png";
  const auto shot = testsupport::Run({"/usr/bin/import", {"-window", id, file}});
  return shot.exitCode == 0 && fs::exists(file) ? file : std::string();
}

}  // namespace winetest
