#include "brixolt/woocommerce/wp_file_name.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace brixolt {
namespace {

// What a letter with accents becomes, for the blocks the shop knows.
// U+00C0 to U+00FF; the German site writes umlauts and ß in two letters.
constexpr std::array<const char*, 64> kLatin1 = {
    "A", "A", "A", "A", "Ae", "A", "AE", "C", "E", "E",  "E", "E", "I", "I", "I", "I",   // C0-CF
    "D", "N", "O", "O", "O",  "O", "Oe", nullptr, "O", "U", "U", "U", "Ue", "Y", "TH", "ss",  // D0-DF
    "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e",  "e", "e", "i", "i", "i", "i",   // E0-EF
    "d", "n", "o", "o", "o",  "o", "oe", nullptr, "o", "u", "u", "u", "ue", "y", "th", "y",   // F0-FF
};

// U+0100 to U+017F, one base letter each, except the ligatures below.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi"  // 0100-0131
    "  JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo"                    // 0132-0151, 0132/0133 below
    "  RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";     // 0152-017F, 0152/0153 below
static_assert(kLatinExtendedA.size() == 0x80);

// U+1EA0 to U+1EF9 (Vietnamese): capital and small letter by turns.
char VietnameseBase(char16_t c) {
  const char base = c <= 0x1EB7 ? 'A' : c <= 0x1EC7 ? 'E' : c <= 0x1ECB ? 'I' : c <= 0x1EE3 ? 'O' : c <= 0x1EF1 ? 'U' : 'Y';
  return c % 2 == 0 ? base : static_cast<char>(std::tolower(static_cast<unsigned char>(base)));
}

// Nothing when the character stays as it is.
std::optional<std::string> WithoutAccent(char16_t c) {
  const auto letter = [](char l) { return std::optional<std::string>(std::string(1, l)); };
  if (c == 0x00AA) return "a";
  if (c == 0x00BA) return "o";
  if (c == 0x00A3) return "";  // the pound sign goes
  if (c == 0x20AC) return "E";
  if (c >= 0x00C0 && c <= 0x00FF) {
    const char* plain = kLatin1[c - 0x00C0];
    return plain != nullptr ? std::optional<std::string>(plain) : std::nullopt;
  }
  if (c == 0x0132) return "IJ";
  if (c == 0x0133) return "ij";
  if (c == 0x0152) return "OE";
  if (c == 0x0153) return "oe";
  if (c >= 0x0100 && c <= 0x017F) return letter(kLatinExtendedA[c - 0x0100]);
  if (c == 0x01A0) return "O";
  if (c == 0x01A1) return "o";
  if (c == 0x01AF) return "U";
  if (c == 0x01B0) return "u";
  if (c >= 0x01CD && c <= 0x01DC) return letter(std::string_view("AaIiOoUuUuUuUuUu")[c - 0x01CD]);
  if (c >= 0x0218 && c <= 0x021B) return letter(std::string_view("SsTt")[c - 0x0218]);
  if (c == 0x0251) return "a";
  if (c >= 0x1EA0 && c <= 0x1EF9) return letter(VietnameseBase(c));
  return std::nullopt;
}

std::string RemoveAccents(std::string_view name) {
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(name);
  }
  std::u16string out;
  for (const char16_t c : platform::Utf8ToUtf16(name)) {
    if (const auto plain = WithoutAccent(c)) {
      for (const char p : *plain) out.push_back(static_cast<char16_t>(p));
    } else {
      out.push_back(c);
    }
  }
  return platform::Utf16ToUtf8(out);
}

bool Dropped(char16_t c) {
  static constexpr std::u16string_view kDropped = u"?[]/\\=<>:;,'\"&$#*()|~`!{}%+\u2019\u00AB\u00BB\u201D\u201C";
  return c == 0 || kDropped.find(c) != std::u16string_view::npos;
}

bool FoldsIntoDash(char16_t c) { return c == '\r' || c == '\n' || c == '\t' || c == ' ' || c == '-'; }

// Every extension the shop knows a type for. The shop's uploads refuse
// swf and exe, so they do not count as known in the middle of a name.
const std::vector<std::string_view>& KnownExtensions() {
  static const std::vector<std::string_view> known = {
      "jpg", "jpeg", "jpe", "gif", "png", "bmp", "tiff", "tif", "webp", "ico", "heic", "asf", "asx", "wmv", "wmx",
      "wm", "avi", "divx", "flv", "mov", "qt", "mpeg", "mpg", "mpe", "mp4", "m4v", "ogv", "webm", "mkv", "3gp",
      "3gpp", "3g2", "3gp2", "txt", "asc", "c", "cc", "h", "srt", "csv", "tsv", "ics", "rtx", "css", "htm", "html",
      "vtt", "dfxp", "mp3", "m4a", "m4b", "aac", "ra", "ram", "wav", "ogg", "oga", "flac", "mid", "midi", "wma",
      "wax", "mka", "rtf", "js", "pdf", "swf", "class", "tar", "zip", "gz", "gzip", "rar", "7z", "exe", "psd", "xcf",
      "doc", "pot", "pps", "ppt", "wri", "xla", "xls", "xlt", "xlw", "mdb", "mpp", "docx", "docm", "dotx", "dotm",
      "xlsx", "xlsm", "xlsb", "xltx", "xltm", "xlam", "pptx", "pptm", "ppsx", "ppsm", "potx", "potm", "ppam", "sldx",
      "sldm", "onetoc", "onetoc2", "onetmp", "onepkg", "oxps", "xps", "odt", "odp", "ods", "odg", "odc", "odb", "odf",
      "wp", "wpd", "key", "numbers", "pages"};
  return known;
}

bool IsKnownExtension(std::string_view text, bool forUpload) {
  const std::string lower = platform::AsciiLower(text);
  if (forUpload && (lower == "swf" || lower == "exe")) return false;
  const auto& known = KnownExtensions();
  return std::find(known.begin(), known.end(), lower) != known.end();
}

// Two to five letters and at most one digit: a part that could pass for an
// extension, e.g. "final" in "foto.final.jpg".
bool LooksLikeExtension(std::string_view part) {
  std::size_t letters = 0;
  while (letters < part.size() && std::isalpha(static_cast<unsigned char>(part[letters]))) ++letters;
  const std::size_t rest = part.size() - letters;
  return letters >= 2 && letters <= 5 && (rest == 0 || (rest == 1 && std::isdigit(static_cast<unsigned char>(part.back()))));
}

std::size_t ExtensionDot(std::string_view name) { return name.rfind('.'); }

}  // namespace

std::string CleanFileName(std::string_view name) {
  std::u16string folded;
  for (char16_t c : platform::Utf8ToUtf16(RemoveAccents(name))) {
    if (c == 0x00A0) c = ' ';
    if (Dropped(c)) continue;
    if (FoldsIntoDash(c)) {
      if (folded.empty() || folded.back() != '-') folded.push_back('-');
      continue;
    }
    folded.push_back(c);
  }
  std::string cleaned = platform::Utf16ToUtf8(folded);
  const std::size_t first = cleaned.find_first_not_of(".-_");
  cleaned = first == std::string::npos ? std::string() : cleaned.substr(first, cleaned.find_last_not_of(".-_") - first + 1);

  // A bare extension would leave the file without a name.
  if (cleaned.find('.') == std::string::npos && IsKnownExtension(cleaned, false)) cleaned = "unnamed-file." + cleaned;

  std::vector<std::string> parts = platform::Split(cleaned, '.');
  if (parts.size() > 2) {
    // A part in the middle that looks like an unknown extension is marked, so
    // that the server never takes the file for that type.
    cleaned = parts.front();
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
      cleaned += "." + parts[i];
      if (LooksLikeExtension(parts[i]) && !IsKnownExtension(parts[i], true)) cleaned += "_";
    }
    cleaned += "." + parts.back();
  }

  const std::size_t dot = ExtensionDot(cleaned);
  if (dot != std::string::npos) cleaned = cleaned.substr(0, dot) + platform::AsciiLower(cleaned.substr(dot));
  return cleaned;
}

std::string UploadFileName(std::string_view name) {
  std::string cleaned = CleanFileName(name);
  const std::size_t dot = ExtensionDot(cleaned);
  const std::string stem = cleaned.substr(0, dot);
  const auto endsWith = [&stem](std::string_view tail) { return stem.size() > tail.size() && stem.ends_with(tail); };
  bool resizedLook = endsWith("-scaled") || endsWith("-rotated");
  // -WIDTHxHEIGHT
  const std::size_t dash = stem.rfind('-');
  if (dash != std::string::npos && dash > 0) {
    const std::string_view size = std::string_view(stem).substr(dash + 1);
    const std::size_t x = size.find('x');
    const auto digits = [](std::string_view d) {
      return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (x != std::string_view::npos && digits(size.substr(0, x)) && digits(size.substr(x + 1))) resizedLook = true;
  }
  if (!resizedLook) return cleaned;
  return stem + "-1" + (dot == std::string::npos ? std::string() : cleaned.substr(dot));
}

std::string CopyFileName(std::string_view name, int n) {
  const std::size_t dot = ExtensionDot(name);
  if (dot == std::string_view::npos) return n == 0 ? std::string(name) : std::string(name) + "-" + std::to_string(n);
  // Each copy's number takes the place of the one before, wherever the
  // extension stands, as the shop counts its copies.
  const std::string extension(name.substr(dot));
  std::string copy(name);
  for (int k = 1; k <= n; ++k) {
    const std::string before = (k == 1 ? std::string() : "-" + std::to_string(k - 1)) + extension;
    copy = platform::ReplaceAll(copy, before, "-" + std::to_string(k) + extension);
  }
  return copy;
}

}  // namespace brixolt
