// Brixolt on the console: Korvanel starts it with "-fn:=PATH".
#include "brixolt/job_journal.h"
#include "brixolt/window_posix.h"
#include "platform/program_transport.h"

int main(int argc, char** argv) {
  brixolt::ConsoleWindow window;
  const auto transport = platform::ProgramTransport();
  return brixolt::RunJournaled(window, *transport, argc > 1 ? argv[1] : "");
}
