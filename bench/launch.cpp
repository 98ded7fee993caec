// bench_launch REPORT PROGRAM [ARGUMENT...]
//
// Runs PROGRAM and writes "exit wall_ms user_ms system_ms peak_kib
// queued_ms" to REPORT; queued_ms is how long the program was ready to run
// but waited for a processor.
//
// It exists for the peak: Linux counts the memory a new process holds
// before it execs, the starter's pages, into the program's maximum resident
// set size, so a program started straight from a benchmark that holds a
// seeded shop would be charged for the shop. Started from this small
// process it is charged for a megabyte or so at most.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace {

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("Aufruf: bench_launch BERICHT PROGRAMM [ARGUMENT...]\n", stderr);
    return 125;
  }
  const double start = NowMs();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::perror(argv[2]);
    return 125;
  }
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  const double wall = NowMs() - start;
  // Still a zombie, so its scheduler counters can be read.
  double queued = -1;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
  if (std::FILE* stat = std::fopen(path, "r")) {
    unsigned long long running = 0, waiting = 0;
    if (std::fscanf(stat, "%llu %llu", &running, &waiting) == 2) queued = static_cast<double>(waiting) / 1e6;
    std::fclose(stat);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) return 125;
  std::fprintf(report, "%d %.3f %.3f %.3f %ld %.3f\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, wall,
               Ms(usage.ru_utime), Ms(usage.ru_stime), usage.ru_maxrss, queued);
  return std::fclose(report) == 0 ? 0 : 125;
}
