// Brixolt on the console: Korvanel starts it with "-fn:=PATH".
#include <cstdio>
#include <string>

#include "brixolt/job_file.h"
#include "brixolt/job_journal.h"
#include "brixolt/messages.h"
#include "brixolt/window_posix.h"
#include "platform/program_transport.h"

int main(int argc, char** argv) {
  const std::string argument = argc > 1 ? argv[1] : "";
  if (brixolt::JobFilePath(argument).empty()) {
    // The window would stay open and idle; the console says how it is meant.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(brixolt::messages::kUsage.size()), brixolt::messages::kUsage.data());
  }
  brixolt::ConsoleWindow window;
  const auto transport = platform::ProgramTransport();
  return brixolt::RunJournaled(window, *transport, argument);
}
