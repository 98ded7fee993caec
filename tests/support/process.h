// Runs a program of the build for an end-to-end test and collects what a
// user would see: exit code, standard error, standard output.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The folder the programs take their journal folder from (XDG_STATE_HOME).
inline constexpr const char* kStateVariable = "XDG_STATE_HOME";

struct ProgramRun {
  ProgramRun() = default;
  ProgramRun(std::string programPath, std::vector<std::string> args = {})
      : program(std::move(programPath)), arguments(std::move(args)) {}

  std::string program;                  // path of the binary
  std::vector<std::string> arguments;   // without the program itself
  // Added / replaced. Without XDG_STATE_HOME among them the run gets
  // TestStateFolder(), so no journal lands in the real home folder.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string standardInput;            // written, then the input is closed
  std::string workingFolder;            // empty: the test's own
  // Send SIGINT once standard error holds this text (empty: never).
  std::string interruptWhenErrorShows;
  std::chrono::milliseconds timeout{60000};  // then SIGKILL, and timedOut is set
};

struct ProgramResult {
  int exitCode = -1;      // -1 when killed by a signal
  int signal = 0;
  bool timedOut = false;
  std::string standardError;
  std::string standardOutput;
};

ProgramResult Run(const ProgramRun& run);

// Path of a binary in build/bin, from the KORVANEL_BIN_DIR compile definition.
std::string BinaryPath(const std::string& name);

// A fresh folder below the system's temporary folder, removed by its owner.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One folder per test process, removed when it ends.
const std::string& TestStateFolder();

// Reads a whole file as bytes; nullopt when it does not exist.
std::optional<std::string> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);

}  // namespace testsupport
