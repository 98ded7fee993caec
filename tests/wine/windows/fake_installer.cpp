// A stand-in installer: notes that it ran, takes a moment, notes its end.
// Whoever started it and waited sees both lines.
#include <windows.h>

#include <string>

namespace {

void Append(const std::wstring& file, const char* line) {
  HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(handle, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  CloseHandle(handle);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring marker(self, length);
  marker = marker.substr(0, marker.find_last_of(L"\\/") + 1) + L"installer.log";
  Append(marker, "gestartet\r\n");
  Sleep(1500);
  Append(marker, "beendet\r\n");
  return 3;
}
