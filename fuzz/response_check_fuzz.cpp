// TestAntwort on any answer the shop might send.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "brixolt/woocommerce/response_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = platform::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  brixolt::TestAntwort(*value);
  return 0;
}
