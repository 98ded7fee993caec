// The JSON reader with JSON text and member text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = platform::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (value) {
    platform::JsonText(*value);
    platform::MemberText(*value);
  }
  return 0;
}
