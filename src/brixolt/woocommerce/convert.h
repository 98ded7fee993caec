// The conversions of desktop texts for form parameters and hand-built JSON
// bodies. Their exact tables matter: the shop keeps what they produce and
// later runs find items again by comparing converted texts.
#pragma once

#include <string>
#include <string_view>

namespace brixolt {

// The text's UTF-8 bytes, one character per byte, at most 254 of them;
// a text of more than 255 bytes gives the empty text.
std::string Utf8Kurz(std::string_view text);
std::string QuoteToApos(std::string_view text);
// ` "name": "value"` with apostrophes removed from the value.
std::string JsonFeld(std::string_view name, std::string_view value);
std::string TextToEntity(std::string_view text);

// Backslash and control characters as JSON escapes; a double quote is left
// alone, since the quote conversions above decide what becomes of it. A real
// shop refuses raw control characters inside a JSON string.
std::string JsonEscapeControls(std::string_view text);

}  // namespace brixolt
