#include "platform/text_win32.h"

#include <windows.h>

namespace platform {
namespace {

std::string SystemAnsiToUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (units <= 0) return Windows1252ToUtf8(bytes);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), units);
  return Narrow(wide);
}

}  // namespace

void UseSystemAnsiCodePage() {
  if (GetACP() != 1252) SetAnsiDecoder(SystemAnsiToUtf8);
}

}  // namespace platform
