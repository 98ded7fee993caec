#include "brixolt/outcome_file.h"

namespace brixolt {

OutcomeFile OutcomeLine(std::string_view line) { return {std::string(line) + "\r\n", std::string(line)}; }

OutcomeFile OrderListFile(const std::vector<std::string>& lines) {
  std::size_t size = 3;
  for (const std::string& line : lines) size += line.size() + 2;
  OutcomeFile file;
  file.bytes.reserve(size);
  file.bytes = "\xEF\xBB\xBF";
  for (const std::string& line : lines) {
    file.bytes += line;
    file.bytes += "\r\n";
  }
  file.firstLine = lines.empty() ? std::string() : lines.front();
  return file;
}

}  // namespace brixolt
