// The files Korvanel reads back, as the bytes TForm17::WriteOutcome writes:
// one outcome line in plain ASCII, or the order list in UTF-8 with a
// byte-order mark; every line ends in CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brixolt {

struct OutcomeFile {
  std::string bytes;
  std::string firstLine;  // what the journal says was written
};

OutcomeFile OutcomeLine(std::string_view line);
// One entry may hold several lines joined by CR LF (an order's block).
OutcomeFile OrderListFile(const std::vector<std::string>& lines);

}  // namespace brixolt
