// Starting a file the way the desktop's shell does, and waiting for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct ShellStart {
  std::string verb = "OPEN";
  std::string file;
  std::string parameters;  // one command-line text; empty for none
  std::string folder;      // working folder; empty: the caller's
  std::uint16_t showMode = 1;  // SW_SHOWNORMAL; the console has no windows to show
};

class StartedProcess {
 public:
  virtual ~StartedProcess() = default;
  // Waits at most `milliseconds`; true once the process has ended.
  virtual bool WaitForEnd(int milliseconds) = 0;
  // The exit code of an ended process; nullopt when it cannot be read.
  virtual std::optional<int> ExitCode() = 0;
};

// nullptr when the file cannot be started.
std::unique_ptr<StartedProcess> StartFile(const ShellStart& start);

}  // namespace platform
