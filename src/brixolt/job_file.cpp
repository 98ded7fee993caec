#include "brixolt/job_file.h"

#include "brixolt/messages.h"
#include "brixolt/woocommerce/convert.h"
#include "platform/text.h"

namespace brixolt {
namespace {

std::string SecondPart(std::string_view line) {
  const std::size_t first = line.find('|');
  if (first == std::string_view::npos) return {};
  const std::size_t second = line.find('|', first + 1);
  return std::string(line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                : second - first - 1));
}

std::string KeyValue(const std::vector<std::string>& lines, std::size_t index, std::string_view key) {
  if (index >= lines.size()) return {};
  const std::string_view line = lines[index];
  if (line.substr(0, line.find('|')) != key) return {};
  return SecondPart(line);
}

}  // namespace

std::string JobFilePath(std::string_view argument) {
  if (platform::Utf16Left(argument, kJobPrefix.size()) != kJobPrefix) return {};
  const std::string path = platform::Utf16Mid(argument, kJobPrefix.size(), kMaxPathCharacters);
  if (argument.find(kArticleMarker) == std::string_view::npos) return path;
  return platform::ReplaceAll(path, kArticleMarker, "1");
}

KeyLines ReadKeyLines(const std::vector<std::string>& lines) {
  return {KeyValue(lines, 0, kKeyNames[0]), KeyValue(lines, 1, kKeyNames[1]), KeyValue(lines, 2, kKeyNames[2]),
          KeyValue(lines, 3, kKeyNames[3]), KeyValue(lines, 4, kKeyNames[4])};
}

std::string TextBlock(const std::vector<std::string>& lines, std::string* missingMarker) {
  std::string text = platform::JoinLinesCrLf(lines);
  const std::size_t a = text.find(kTextStart);
  const std::size_t b = text.find(kTextEnd);
  if (a == std::string::npos || b == std::string::npos) {
    if (missingMarker) *missingMarker = std::string(a == std::string::npos ? kTextStart : kTextEnd);
    return text;
  }
  if (missingMarker) missingMarker->clear();
  const std::size_t from = a + kTextStart.size();
  return b > from ? text.substr(from, b - from) : std::string();
}

std::string GetRESTQRYVal(int ind, std::string_view /*bez*/, const std::vector<std::string>& Befehlsarray) {
  if (ind < 0 || static_cast<std::size_t>(ind) >= Befehlsarray.size()) {
    throw std::out_of_range(
        platform::Fill(messages::kLineMissing, {std::to_string(Befehlsarray.size()), std::to_string(ind + 1)}));
  }
  return platform::ReplaceAll(SecondPart(Befehlsarray[static_cast<std::size_t>(ind)]), "'", "");
}

int ArticleCount(std::size_t lineCount) {
  const long long count =
      (static_cast<long long>(lineCount) - (FirstLineOfArticle(1) + 1)) / kArticleBlockLines + 1;
  return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
}

void ReadArticle(int i, const std::vector<std::string>& MemoArr, TShopGes& ShopGes) {
  ShopGes.total = i;
  TShopartikel& a = ShopGes.artikel[static_cast<std::size_t>(i)];
  const int first = FirstLineOfArticle(i);
  for (std::size_t k = 0; k < kArticleFields.size(); ++k) {
    a.*kArticleFields[k].value = GetRESTQRYVal(first + static_cast<int>(k), kArticleFields[k].tag, MemoArr);
  }
  a.pHKat = TextToEntity(a.pHKat);
  a.pKat = TextToEntity(a.pKat);
}

}  // namespace brixolt
