// The order list builder on any answer: never a crash, only its type errors.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brixolt/woocommerce/orders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto reply = platform::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  std::vector<std::string> buffer;
  try {
    for (const auto& order : platform::ExpectArray(*reply, *reply).elements()) {
      brixolt::BestellungToText(platform::ExpectObject(order, *reply), buffer);
    }
  } catch (const platform::JsonTypeError&) {
  }
  return 0;
}
