#include "brixolt/woocommerce/server_error.h"

#include <cctype>
#include <string>
#include <utility>

#include "brixolt/messages.h"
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
  const std::string name = platform::AsciiLower(tag.substr(start, end - start));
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

// WordPress writes its quotes into messages as character references
// ("&#8222;rotwein&#8220;"); the merchant reads them as the characters.
// A reference that names nothing known stays as it is.
std::string WithCharacters(std::string_view text) {
  static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
      {"amp", U'&'}, {"quot", U'"'}, {"apos", U'\''}, {"lt", U'<'}, {"gt", U'>'}, {"nbsp", U' '}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (end == std::string_view::npos || end - i > 10) {
      out.push_back(text[i]);
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    char32_t character = 0;
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      bool valid = !digits.empty();
      for (const char c : digits) {
        valid = valid && (hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))) != 0;
      }
      if (valid) character = static_cast<char32_t>(std::stoul(std::string(digits), nullptr, hex ? 16 : 10));
      if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) character = 0;
    } else {
      for (const auto& [known, value] : kNamed) {
        if (name == known) character = value;
      }
    }
    if (character == 0) {
      out.push_back(text[i]);
      continue;
    }
    platform::AppendUtf8(out, character);
    i = end;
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

std::string ShopWords(std::string_view text) { return OneLine(WithCharacters(WithoutTags(text)), kMaxShopText); }

std::string ServerErrorText(int status, const std::string& statusText, std::string_view body) {
  std::string text = platform::Fill(messages::kServerError, {std::to_string(status)});
  if (!statusText.empty()) text += " (" + statusText + ")";
  const auto answer = platform::ParseJson(body);
  const platform::JsonValue* code = answer ? answer->Find("code") : nullptr;
  const platform::JsonValue* message = answer ? answer->Find("message") : nullptr;
  if (code == nullptr || message == nullptr || !code->IsString() || !message->IsString()) return text + ".";
  text += ": " + OneLine(code->text(), kMaxShopText);
  const std::string cause = ShopWords(message->text());
  if (!cause.empty()) text += " \xE2\x80\x93 " + cause;
  return text;
}

}  // namespace brixolt
