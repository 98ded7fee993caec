// The Windows programs of the cross build, run under Wine for a test.
//
// The test binary sets up one Wine prefix for the whole run (a temporary one
// unless WINEPREFIX is given) and keeps one wineserver for it. Windows need
// a display: run the binary under xvfb-run.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"

namespace winetest {

// The Linux path as Wine's drive Z: shows it.
std::string WinPath(const std::string& linuxPath);

// build-win/bin/NAME.exe and build-win/test-helpers/NAME.exe.
std::string WindowsProgram(const std::string& name);
std::string WindowsHelper(const std::string& name);

struct WineRun {
  WineRun(std::string program, std::vector<std::string> args = {})
      : exe(std::move(program)), arguments(std::move(args)) {}

  std::string exe;  // Linux path of the .exe
  std::vector<std::string> arguments;
  std::chrono::milliseconds timeout{60000};
  std::vector<std::pair<std::string, std::string>> environment;
};

// Runs the program under wine, with a time limit. Its output is read from
// files, so Wine's own helper processes cannot hold the test up.
testsupport::ProgramResult RunWine(const WineRun& run);

// The window probe (see windows/win_probe.cpp): its output and exit code.
testsupport::ProgramResult Probe(const std::vector<std::string>& arguments);

// One control of a window as the probe lists it.
struct Control {
  int id = 0;
  std::string className;
  int left = 0, top = 0, width = 0, height = 0;
  bool visible = false;
  bool tabStop = false;
  std::string text;
};

struct FormView {
  std::string caption;
  int clientWidth = 0;
  int clientHeight = 0;
  bool taskbarButton = false;
  std::vector<Control> controls;  // in creation order, which is the tab order
  const Control* ById(int id) const;
};

// The window of that class as it is now; caption empty when it is not there.
FormView LookAt(const std::string& windowClass);

// A picture of the window with this caption, as build-win/screenshots/NAME.png.
// Returns the file, or an empty text when it could not be taken.
std::string Screenshot(const std::string& caption, const std::string& name);

}  // namespace winetest
