#include "brixolt/woocommerce/stored_forms.h"

#include <array>
#include <cctype>

#include "platform/text.h"

namespace brixolt {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsEndBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\0'; }

std::string_view Trimmed(std::string_view text, bool (*blank)(char)) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsSpace(char c) { return c == ' '; }

// Digits only, at least one.
bool Digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Tags the shop keeps as they were sent, when they carry no attributes.
bool IsPlainTag(std::string_view tag) {
  static constexpr std::array<std::string_view, 17> kKept = {"p",  "br", "b",  "strong", "i",  "em", "u",  "ul", "ol",
                                                             "li", "h1", "h2", "h3",     "h4", "h5", "h6", "span"};
  if (tag.starts_with('/')) tag.remove_prefix(1);
  if (tag.ends_with('/')) tag.remove_suffix(1);
  if (tag.ends_with(' ')) tag.remove_suffix(1);
  const std::string name = platform::AsciiLower(tag);
  for (const std::string_view kept : kKept) {
    if (name == kept) return true;
  }
  return false;
}

// Entities the shop leaves alone: numeric ones in the form it writes them
// (at least three digits, no zero in front of those), and the names a
// merchant's texts use.
bool IsKnownEntity(std::string_view name) {
  static constexpr std::array<std::string_view, 20> kNamed = {
      "amp",  "lt",   "gt",   "quot", "nbsp", "euro", "auml", "ouml", "uuml",   "Auml",
      "Ouml", "Uuml", "szlig", "eacute", "egrave", "agrave", "copy", "reg", "ndash", "mdash"};
  if (name.size() > 1 && name[0] == '#') {
    const std::string_view digits = name.substr(1);
    if (!Digits(digits) || digits.size() > 7) return false;
    std::string written = std::to_string(std::stol(std::string(digits)));
    while (written.size() < 3) written.insert(written.begin(), '0');
    const long point = std::stol(written);
    return written == digits && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
  }
  for (const std::string_view known : kNamed) {
    if (name == known) return true;
  }
  return false;
}

bool IsEntityCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '#'; }

bool ValidDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !Digits(date.substr(0, 4)) ||
      !Digits(date.substr(5, 2)) || !Digits(date.substr(8, 2))) {
    return false;
  }
  const int month = std::stoi(std::string(date.substr(5, 2)));
  const int day = std::stoi(std::string(date.substr(8, 2)));
  const int year = std::stoi(std::string(date.substr(0, 4)));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// hh:mm or hh:mm:ss, as hh:mm:ss.
std::optional<std::string> ValidTime(std::string_view time) {
  if (time.size() == 5) return ValidTime(std::string(time) + ":00");
  if (time.size() != 8 || time[2] != ':' || time[5] != ':' || !Digits(time.substr(0, 2)) ||
      !Digits(time.substr(3, 2)) || !Digits(time.substr(6, 2))) {
    return std::nullopt;
  }
  if (std::stoi(std::string(time.substr(0, 2))) > 23 || std::stoi(std::string(time.substr(3, 2))) > 59 ||
      std::stoi(std::string(time.substr(6, 2))) > 59) {
    return std::nullopt;
  }
  return std::string(time);
}

}  // namespace

std::optional<std::string> StoredText(std::string_view sent, bool isName) {
  if (isName) sent = Trimmed(sent, IsEndBlank);
  std::string stored;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const char c = sent[i];
    if (c == '\\' || c == '>') return std::nullopt;
    if (c == '<') {
      const std::size_t close = sent.find('>', i);
      if (close == std::string_view::npos || !IsPlainTag(sent.substr(i + 1, close - i - 1))) return std::nullopt;
      stored.append(sent.substr(i, close - i + 1));
      i = close;
      continue;
    }
    if (c == '&') {
      std::size_t end = i + 1;
      while (end < sent.size() && IsEntityCharacter(sent[end])) ++end;
      if (end > i + 1 && end < sent.size() && sent[end] == ';') {
        if (!IsKnownEntity(sent.substr(i + 1, end - i - 1))) return std::nullopt;
        stored.append(sent.substr(i, end - i + 1));
        i = end;
        continue;
      }
      stored += "&amp;";
      continue;
    }
    stored.push_back(c);
  }
  return stored;
}

std::optional<std::string> StoredDecimal(std::string_view sent, char decimalSeparator) {
  sent = Trimmed(sent, IsSpace);
  if (sent.empty()) return std::string();
  std::string_view digits = sent;
  if (digits.front() == '-') digits.remove_prefix(1);
  const std::size_t mark = digits.find_first_of(".,");
  if (!Digits(digits.substr(0, mark))) return std::nullopt;
  if (mark == std::string_view::npos) return std::string(sent);
  if (!Digits(digits.substr(mark + 1))) return std::nullopt;
  std::string stored(sent);
  const std::size_t at = stored.find_first_of(".,");
  if (stored[at] == '.') return stored;
  if (decimalSeparator == ',') {
    stored[at] = '.';
  } else if (decimalSeparator == '.') {
    stored.erase(at, 1);  // a thousands separator to the shop
  } else {
    return std::nullopt;
  }
  return stored;
}

std::optional<std::string> StoredInteger(std::string_view sent) {
  sent = Trimmed(sent, IsSpace);
  const bool negative = sent.starts_with('-');
  std::string_view digits = negative ? sent.substr(1) : sent;
  if (!Digits(digits) || digits.size() > 9) return std::nullopt;
  const std::string value = std::to_string(std::stol(std::string(digits)));
  return negative && value != "0" ? "-" + value : value;
}

std::optional<std::string> StoredFlag(std::string_view sent) {
  const std::string flag = platform::AsciiLower(sent);
  if (flag == "true" || flag == "1") return "true";
  if (flag == "false" || flag == "0") return "false";
  return std::nullopt;
}

std::optional<std::string> StoredDate(std::string_view sent) {
  if (sent.empty()) return "null";
  if (!ValidDate(sent.substr(0, 10))) return std::nullopt;
  if (sent.size() == 10) return std::string(sent) + "T00:00:00";
  if (sent[10] != 'T' && sent[10] != ' ') return std::nullopt;
  const auto time = ValidTime(sent.substr(11));
  if (!time) return std::nullopt;
  return std::string(sent.substr(0, 10)) + "T" + *time;
}

}  // namespace brixolt
