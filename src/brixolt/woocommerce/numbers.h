// Whole numbers in the shop's and Korvanel's texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brixolt {

// A decimal signed 32-bit number, nothing else around it.
std::optional<int> TryToInt(std::string_view text);
// As TryToInt, but a text that is no whole number is an error that ends the
// job; `what` says which value it was.
int ToInt(std::string_view text, std::string_view what);

}  // namespace brixolt
