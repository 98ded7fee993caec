// The job file reader on any bytes, in both forms.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "brixolt/job_file.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = platform::SplitLines(platform::DecodeTextFile(bytes));
  brixolt::ReadKeyLines(lines);
  std::string missing;
  brixolt::TextBlock(lines, &missing);
  static auto shop = std::make_unique<brixolt::TShopGes>();
  const int count = brixolt::ArticleCount(lines.size());
  for (int i = 1; i <= count && i <= brixolt::kMaxArtikel; ++i) {
    try {
      brixolt::ReadArticle(i, lines, *shop);
    } catch (const std::out_of_range&) {
      break;  // an incomplete last block: the reader's own refusal
    }
  }
  return 0;
}
