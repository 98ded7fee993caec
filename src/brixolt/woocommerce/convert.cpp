#include "brixolt/woocommerce/convert.h"

#include "platform/text.h"

namespace brixolt {

std::string Utf8Kurz(std::string_view text) {
  // Internal texts are UTF-8 already; only the limit needs care.
  std::string_view bytes = text;
  if (bytes.size() > 255) return {};
  if (bytes.size() == 255) {
    std::size_t last = bytes.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(bytes[last]) & 0xC0) == 0x80) --last;
    bytes = bytes.substr(0, last);
  }
  return platform::BytesAsCharacters(bytes);
}

std::string QuoteToApos(std::string_view text) { return platform::ReplaceAll(text, "\"", "'"); }

std::string JsonFeld(std::string_view name, std::string_view value) {
  std::string out = " \"";
  out += name;
  out += "\": \"";
  out += JsonEscapeControls(platform::ReplaceAll(value, "'", ""));
  out += "\"";
  return out;
}

std::string TextToEntity(std::string_view text) {
  std::string out = platform::ReplaceAll(text, "\"", "&quot;");
  out = platform::ReplaceAll(out, "'", "&apos;");
  out = platform::ReplaceAll(out, ">", "&gt;");
  out = platform::ReplaceAll(out, "<", "&lt;");
  return platform::ReplaceAll(out, "&", "&amp;");
}

std::string JsonEscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out.push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 0x0F]);
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

}  // namespace brixolt
