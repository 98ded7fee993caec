// Starting a file on Linux: there is no shell verb to look up, so "OPEN"
// makes the file executable and runs it directly.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "platform/shell.h"

extern char** environ;

namespace platform {
namespace {

bool IsOpenVerb(const std::string& verb) {
  if (verb.empty()) return true;
  if (verb.size() != 4) return false;
  std::string lower;
  for (char c : verb) lower.push_back(static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
  return lower == "open";
}

// A command-line text split the way Windows programs split theirs: blanks
// separate, double quotes group.
std::vector<std::string> SplitParameters(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  bool inPart = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inPart = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inPart) parts.push_back(current);
      current.clear();
      inPart = false;
    } else {
      current.push_back(c);
      inPart = true;
    }
  }
  if (inPart) parts.push_back(current);
  return parts;
}

// Whoever may read the file may run it; a download arrives without the
// execute bit.
void MakeExecutable(const std::string& file) {
  struct stat info{};
  if (stat(file.c_str(), &info) != 0) return;
  mode_t mode = info.st_mode | S_IXUSR;
  if (info.st_mode & S_IRGRP) mode |= S_IXGRP;
  if (info.st_mode & S_IROTH) mode |= S_IXOTH;
  if (mode != info.st_mode) chmod(file.c_str(), mode);
}

class PosixProcess final : public StartedProcess {
 public:
  explicit PosixProcess(pid_t pid) : pid_(pid) {
    handle_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  }
  ~PosixProcess() override {
    if (handle_ >= 0) close(handle_);
  }

  bool WaitForEnd(int milliseconds) override {
    if (ended_) return true;
    if (handle_ >= 0) {
      pollfd ready{handle_, POLLIN, 0};
      const int result = poll(&ready, 1, milliseconds);
      if (result < 0 && errno != EINTR) return Reap(0);
      return result > 0 && Reap(0);
    }
    // Kernels without process handles: look, then wait the time once.
    if (Reap(WNOHANG)) return true;
    const timespec pause{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
    return Reap(WNOHANG);
  }

  std::optional<int> ExitCode() override {
    if (!ended_ || !WIFEXITED(status_)) return std::nullopt;
    return WEXITSTATUS(status_);
  }

 private:
  bool Reap(int options) {
    pid_t done = 0;
    do {
      done = waitpid(pid_, &status_, options);
    } while (done < 0 && errno == EINTR);
    if (done == pid_) ended_ = true;
    // Someone else reaped it: it has ended, its code is lost.
    if (done < 0 && errno == ECHILD) {
      ended_ = true;
      status_ = -1;
    }
    return ended_;
  }

  pid_t pid_;
  int handle_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace

std::unique_ptr<StartedProcess> StartFile(const ShellStart& start) {
  if (!IsOpenVerb(start.verb) || start.file.empty()) return nullptr;
  MakeExecutable(start.file);

  std::vector<std::string> arguments{start.file};
  for (auto& part : SplitParameters(start.parameters)) arguments.push_back(std::move(part));
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The started program gets no share of our input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!start.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, start.folder.c_str());

  // Signals we block or ignore are not the started program's business.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));

  pid_t pid = 0;
  const int failed = posix_spawn(&pid, start.file.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return nullptr;
  return std::make_unique<PosixProcess>(pid);
}

}  // namespace platform
