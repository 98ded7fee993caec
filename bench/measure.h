// What one run of a program costs: wall time from start to exit, and the CPU
// time and peak memory of that process alone, as the kernel counted them.
// The program is started through bench_launch (see launch.cpp).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bench {

struct Cost {
  int exitCode = -1;  // -1: ended by a signal (the watchdog's, say)
  bool timedOut = false;
  double wallMs = 0;
  double userMs = 0;
  double systemMs = 0;
  long peakKiB = 0;      // maximum resident set size
  double queuedMs = 0;  // ready to run, but waiting for a processor

  double cpuMs() const { return userMs + systemMs; }
};

struct Launch {
  std::vector<std::string> argv;                      // argv[0] is the program's path
  std::vector<std::string> environment;               // NAME=value, added to ours
  std::string standardOutput = "/dev/null";           // file the output goes to
  std::string standardError = "/dev/null";
  std::chrono::milliseconds timeout{120000};          // then SIGKILL, and timedOut
};

Cost RunMeasured(const Launch& launch);

double Median(std::vector<double> values);
long Median(std::vector<long> values);

// Medians over several runs of one program.
struct Summary {
  double wallMs = 0, cpuMs = 0, userMs = 0, systemMs = 0, queuedMs = 0;
  long peakKiB = 0;
};
Summary Summarise(const std::vector<Cost>& costs);

// One line: name, wall, CPU, time queued, peak; with `requests` above 0
// also the wall time per request.
void PrintSummary(const std::string& name, const Summary& summary, int requests = 0);

// The machine's load average over 1, 5 and 15 minutes, as a text.
std::string Load();

}  // namespace bench
