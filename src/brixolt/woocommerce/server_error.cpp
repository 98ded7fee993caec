#include "brixolt/woocommerce/server_error.h"

#include <cctype>

#include "platform/json.h"
#include "platform/text.h"

namespace brixolt {
namespace {

constexpr std::size_t kMaxShopText = 300;

// Paragraphs and line breaks part words; other tags do not.
bool PartsWords(std::string_view tag) {
  std::size_t start = 1;
  if (start < tag.size() && tag[start] == '/') ++start;
  std::size_t end = start;
  while (end < tag.size() && std::isalnum(static_cast<unsigned char>(tag[end])) != 0) ++end;
  std::string name(tag.substr(start, end - start));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "p" || name == "br" || name == "div" || name == "li";
}

// A message may carry HTML (WordPress's critical error page does); a "<"
// that opens no tag stays.
std::string WithoutTags(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t close = text[i] == '<' ? text.find('>', i) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out.push_back(text[i]);
      continue;
    }
    if (PartsWords(text.substr(i, close - i))) out.push_back(' ');
    i = close;
  }
  return out;
}

// The text ends up on one status line: line breaks and tabs become blanks.
std::string OneLine(std::string_view text, std::size_t maxCharacters) {
  std::string line;
  for (const char c : text) {
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (control || c == ' ') {
      if (!line.empty() && line.back() != ' ') line.push_back(' ');
    } else {
      line.push_back(c);
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (platform::Utf16Length(line) <= maxCharacters) return line;
  line = platform::Utf16Left(line, maxCharacters);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

std::string ServerErrorText(int status, const std::string& statusText, std::string_view body) {
  std::string text = "Der Shop antwortet mit HTTP-Status " + std::to_string(status);
  if (!statusText.empty()) text += " (" + statusText + ")";
  const auto answer = platform::ParseJson(body);
  const platform::JsonValue* code = answer ? answer->Find("code") : nullptr;
  const platform::JsonValue* message = answer ? answer->Find("message") : nullptr;
  if (code == nullptr || message == nullptr || !code->IsString() || !message->IsString()) return text + ".";
  text += ": " + OneLine(code->text(), kMaxShopText);
  const std::string cause = OneLine(WithoutTags(message->text()), kMaxShopText);
  if (!cause.empty()) text += " \xE2\x80\x93 " + cause;
  return text;
}

}  // namespace brixolt
