// Brixolt on the console: Korvanel starts it with "-fn:=PATH".
#include <string>

#include "brixolt/Rest2U.h"
#include "platform/console_window.h"
#include "platform/program_transport.h"

int main(int argc, char** argv) {
  platform::ConsoleWindow window;
  const auto transport = platform::ProgramTransport();
  brixolt::TForm17 form(window, *transport, argc > 1 ? argv[1] : "");
  return form.Run();
}
