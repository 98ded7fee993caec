// Brixolt for the end-to-end tests: the product with a 2 s exchange
// time-out, so that a shop holding its answer back fails a test within
// seconds instead of half a minute. Built only with the tests, never shipped.
#include <string>

#include "brixolt/Rest2U.h"
#include "brixolt/woocommerce/frame.h"
#include "platform/console_window.h"

int main(int argc, char** argv) {
  brixolt::SetExchangeTimeoutForTests(2000);
  platform::ConsoleWindow window;
  const auto transport = platform::MakeTransport();
  brixolt::TForm17 form(window, *transport, argc > 1 ? argv[1] : "");
  return form.Run();
}
