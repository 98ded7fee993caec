/*
 * Runs a program through the launcher so its cost is counted apart from this process, and folds
 * several runs into medians. RunMeasured gives the launcher a temporary report file, the program's
 * argv and a merged environment. It starts the launcher in a new process group watched by a timer
 * thread, then reads back the one-line report. Summarise takes medians per measure and
 * PrintSummary prints them.
 */
#include "measure.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace bench {

Cost RunMeasured(const Launch& launch) {
  // The launcher writes its report into this file; only the name is passed on, so the descriptor
  // is closed at once.
  char report[] = "/tmp/bench-cost-XXXXXX";
  const int reportFd = mkstemp(report);
  if (reportFd < 0) throw std::runtime_error("cannot create a temporary file");
  close(reportFd);
  std::vector<std::string> arguments{BENCH_LAUNCHER, report};
  arguments.insert(arguments.end(), launch.argv.begin(), launch.argv.end());
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A variable the launch sets replaces ours: getenv() takes the first.
  const auto overridden = [&launch](const std::string& entry) {
    // The name keeps its '=', so setting PATH= replaces an inherited PATH but leaves PATHS alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (const auto& set : launch.environment) {
      if (set.compare(0, name.size(), name) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!overridden(*entry)) environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input reads /dev/null, and output and error truncate their files, so each run leaves
  // only its own text.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, launch.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, launch.standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  // Its own process group, so that the watchdog reaches the program too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group id 0 makes the launcher's pid the group id, which kill(-pid) relies on.
  posix_spawnattr_setpgroup(&attributes, 0);

  Cost cost;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(spawned));

  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool killed = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, launch.timeout, [&] { return done; })) {
      kill(-pid, SIGKILL);
      killed = true;
    }
  });
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    // Setting done under the mutex before notifying keeps the watchdog from missing the wakeup.
    std::lock_guard lock(mutex);
    done = true;
  }
  ended.notify_one();
  watchdog.join();

  cost.timedOut = killed;
  std::ifstream costs(report);
  // A killed launcher leaves the report empty or partial, and the failed read gives exit code -1.
  costs >> cost.exitCode >> cost.wallMs >> cost.userMs >> cost.systemMs >> cost.peakKiB >> cost.queuedMs;
  if (!costs) cost.exitCode = -1;
  unlink(report);
  return cost;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  // An even count averages the middle two: {4, 1, 3, 2} gives 2.5.
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

long Median(std::vector<long> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Of an even count the upper middle is taken: {1, 2, 3, 4} gives 3.
  return values[values.size() / 2];
}

Summary Summarise(const std::vector<Cost>& costs) {
  std::vector<double> wall, cpu, user, system, queued;
  std::vector<long> peak;
  for (const auto& c : costs) {
    queued.push_back(c.queuedMs);
    wall.push_back(c.wallMs);
    // CPU is summed per run before the median, so its median need not equal the user median plus
    // the system median.
    cpu.push_back(c.cpuMs());
    user.push_back(c.userMs);
    system.push_back(c.systemMs);
    peak.push_back(c.peakKiB);
  }
  return {Median(wall), Median(cpu), Median(user), Median(system), Median(queued), Median(peak)};
}

void PrintSummary(const std::string& name, const Summary& s, int requests) {
  std::printf("  %-8s wall %8.2f ms  cpu %7.2f ms (user %6.2f, sys %6.2f)  queued %7.2f ms  peak %6ld KiB",
              name.c_str(), s.wallMs, s.cpuMs, s.userMs, s.systemMs, s.queuedMs, s.peakKiB);
  // E.g. a 500 ms median over 1000 requests prints 0.500.
  if (requests > 0) std::printf("  %.3f ms wall per request", s.wallMs / requests);
  std::printf("\n");
}

std::string Load() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  // If the file cannot be read, the three fields stay empty and the result is two spaces.
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace bench
