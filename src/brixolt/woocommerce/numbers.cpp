/*
 * Turns decimal text into an int: TryToInt gives nothing on stray characters or overflow, and
 * ToInt makes that a job-ending error showing at most 300 UTF-16 units of the text.
 */
#include "brixolt/woocommerce/numbers.h"

#include <charconv>
#include <stdexcept>

#include "brixolt/messages.h"
#include "platform/text.h"

namespace brixolt {

std::optional<int> TryToInt(std::string_view text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // std::from_chars takes no '+', so one is skipped; a lone "+" or "+-5" keeps it and fails.
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  int value = 0;
  const auto [rest, error] = std::from_chars(begin, end, value);
  if (begin == end || error != std::errc() || rest != end) return std::nullopt;
  return value;
}

int ToInt(std::string_view text, std::string_view what) {
  if (const auto value = TryToInt(text)) return *value;
  std::string shown = platform::Utf16Left(text, 300);
  if (shown.size() < text.size()) shown += " ...";
  throw std::runtime_error(platform::Fill(messages::kNotANumber, {what, shown}));
}

}  // namespace brixolt
