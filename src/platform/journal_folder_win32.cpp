#include "platform/journal_folder.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/paths.h"
#include "platform/text_win32.h"

namespace platform {

std::string JournalFolder(std::string_view program) {
  std::string base;
  PWSTR folder = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) base = Narrow(folder);
  CoTaskMemFree(folder);
  if (base.empty()) {
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value, MAX_PATH);
    if (length > 0 && length < MAX_PATH) base = Narrow(std::wstring(value, length));
  }
  if (base.empty()) return {};
  return JoinPath(JoinPath(base, program), "Protokolle");
}

}  // namespace platform
