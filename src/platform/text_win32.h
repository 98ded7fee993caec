// UTF-8 inside the programs, UTF-16 at every Windows call.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {

inline std::wstring Wide(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

inline std::string Narrow(std::wstring_view utf16) {
  return Utf16ToUtf8(std::u16string(utf16.begin(), utf16.end()));
}

// Files without a byte-order mark are read in the system's ANSI code page
// from now on. Windows-1252, the usual one, stays with the portable table.
void UseSystemAnsiCodePage();

}  // namespace platform
