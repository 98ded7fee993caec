// TestAntwort on any answer the shop might send.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "brixolt/woocommerce/response_check.h"
#include "support/fake_window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = platform::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  testsupport::FakeWindow window;
  brixolt::StatusLine status(window);
  std::string detail;
  brixolt::TestAntwort(*value, detail, status);
  return 0;
}
