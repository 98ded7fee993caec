#include "job_writer.h"

namespace jobwriter {

std::string KeyLinesText(const KeyLines& keys) {
  const std::string* values[] = {&keys.host, &keys.user, &keys.pw, &keys.what, &keys.fn};
  std::string text;
  for (std::size_t i = 0; i < brixolt::kKeyNames.size(); ++i) {
    text.append(brixolt::kKeyNames[i]).append("|").append(*values[i]).append("\r\n");
  }
  return text;
}

std::string TextBlock(std::string_view text) {
  std::string block(brixolt::kTextStart);
  block.append(text).append(brixolt::kTextEnd).append("\r\n");
  return block;
}

std::string ArticleBlocks(const std::vector<Article>& articles) {
  std::string text;
  for (int i = 0; i < brixolt::kFreeLineCount; ++i) text += "frei\r\n";
  for (const Article& article : articles) {
    for (const auto& field : brixolt::kArticleFields) {
      text.append(field.tag).append("|").append(article.*field.value).append("\r\n");
    }
    text.append(brixolt::kArticleEnd).append("\r\n");
  }
  return text;
}

}  // namespace jobwriter
