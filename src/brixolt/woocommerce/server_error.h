// The error text for a shop answer with a status of 500 or more.
#pragma once

#include <string>
#include <string_view>

namespace brixolt {

// "Der Shop antwortet mit HTTP-Status 500 (Internal Server Error)." and,
// when the body is the shop's error object, its code and message (tags
// removed, character references read, one line, at most 300 characters)
// in place of the final stop.
std::string ServerErrorText(int status, const std::string& statusText, std::string_view body);

// A text of the shop's for a status line: tags removed, character
// references read, line breaks as blanks, at most 300 characters.
std::string ShopWords(std::string_view text);

}  // namespace brixolt
