// Looks at and works a window of another program, as a person would, for
// the Wine tests. One command per run; the result goes to standard output.
//
//   win_probe find CLASS MS          wait until a window of that class shows
//   win_probe gone CLASS MS          wait until no window of that class is left
//   win_probe controls CLASS         the form and its controls, one per line
//   win_probe command CLASS ID       WM_COMMAND (BN_CLICKED) from control ID
//   win_probe click CLASS ID         BM_CLICK to control ID (radio buttons)
//   win_probe close CLASS            WM_CLOSE to the form
//   win_probe errorbox MS            text of a message box, then its OK
//   win_probe hold FILE MS           keep FILE open (read/write shared) for MS
//                                    or until FILE.frei shows; FILE.offen
//                                    exists while it is open
//
// Exit code 0 on success, 1 when the window did not show, 2 on bad use.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// Lines are tab-separated; a text keeps its breaks as \n.
std::string OneLine(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += "\\n";
    else out += c == '\t' ? ' ' : c;
  }
  return out;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// The text without waiting on a program that is busy: an edit field and a
// status bar are asked, with a time limit; other controls keep their text
// with the window.
std::wstring TextOf(HWND window) {
  const std::wstring className = ClassOf(window);
  if (_wcsicmp(className.c_str(), L"Edit") == 0 || _wcsicmp(className.c_str(), L"msctls_statusbar32") == 0) {
    wchar_t buffer[4096] = {};
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 3000,
                            &copied) != 0) {
      return std::wstring(buffer, copied);
    }
    return L"";
  }
  wchar_t buffer[4096] = {};
  const int length = InternalGetWindowText(window, buffer, 4096);
  return std::wstring(buffer, static_cast<std::size_t>(length));
}

HWND WaitForWindow(const wchar_t* className, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    HWND window = FindWindowW(className, nullptr);
    if (window != nullptr && IsWindowVisible(window)) return window;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(50);
  }
}

BOOL CALLBACK ListControl(HWND control, LPARAM formParam) {
  const HWND form = reinterpret_cast<HWND>(formParam);
  RECT box{};
  GetWindowRect(control, &box);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&box), 2);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  std::printf("%d\t%s\t%ld\t%ld\t%ld\t%ld\t%d\t%d\t%s\n", GetDlgCtrlID(control), Utf8(ClassOf(control)).c_str(),
              box.left, box.top, box.right - box.left, box.bottom - box.top, IsWindowVisible(control) ? 1 : 0,
              (style & WS_TABSTOP) != 0 ? 1 : 0, OneLine(Utf8(TextOf(control))).c_str());
  return TRUE;
}

int Controls(HWND form) {
  RECT client{};
  GetClientRect(form, &client);
  wchar_t caption[512] = {};
  InternalGetWindowText(form, caption, 512);
  const LONG exStyle = GetWindowLongW(form, GWL_EXSTYLE);
  std::printf("form\t%s\t%ld\t%ld\t%d\n", Utf8(caption).c_str(), client.right, client.bottom,
              (exStyle & WS_EX_APPWINDOW) != 0 ? 1 : 0);
  EnumChildWindows(form, ListControl, reinterpret_cast<LPARAM>(form));
  return 0;
}

struct Search {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND control, LPARAM searchParam) {
  auto* search = reinterpret_cast<Search*>(searchParam);
  if (GetDlgCtrlID(control) != search->id) return TRUE;
  search->found = control;
  return FALSE;
}

// Also inside a group: every descendant counts.
HWND ControlById(HWND form, int id) {
  Search search{id, nullptr};
  EnumChildWindows(form, MatchId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BOOL CALLBACK FindMessageText(HWND control, LPARAM out) {
  if (GetDlgCtrlID(control) == 0xFFFF) *reinterpret_cast<std::wstring*>(out) = TextOf(control);
  return TRUE;
}

int ErrorBox(DWORD milliseconds) {
  HWND box = WaitForWindow(L"#32770", milliseconds);
  if (box == nullptr) return 1;
  wchar_t caption[512] = {};
  InternalGetWindowText(box, caption, 512);
  std::wstring message;
  EnumChildWindows(box, FindMessageText, reinterpret_cast<LPARAM>(&message));
  std::printf("%s\n%s\n", OneLine(Utf8(caption)).c_str(), OneLine(Utf8(message)).c_str());
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return 0;
}

int Hold(const wchar_t* file, DWORD milliseconds) {
  // As a reader that keeps a file open: others may read and write, but not
  // delete or replace it.
  HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 1;
  const std::wstring marker = std::wstring(file) + L".offen";
  CloseHandle(CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::wstring release = std::wstring(file) + L".frei";
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (GetTickCount64() < end && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(50);
  CloseHandle(handle);
  DeleteFileW(marker.c_str());
  DeleteFileW(release.c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in \n, as the reader expects
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.size() < 2) return 2;
  const std::wstring& command = args[0];
  if (command == L"errorbox") return ErrorBox(static_cast<DWORD>(_wtoi(args[1].c_str())));
  if (command == L"hold" && args.size() == 3) return Hold(args[1].c_str(), static_cast<DWORD>(_wtoi(args[2].c_str())));
  if (command == L"gone" && args.size() == 3) {
    const ULONGLONG end = GetTickCount64() + static_cast<DWORD>(_wtoi(args[2].c_str()));
    while (FindWindowW(args[1].c_str(), nullptr) != nullptr) {
      if (GetTickCount64() >= end) return 1;
      Sleep(50);
    }
    return 0;
  }
  const DWORD wait = command == L"find" && args.size() == 3 ? static_cast<DWORD>(_wtoi(args[2].c_str())) : 5000;
  HWND form = WaitForWindow(args[1].c_str(), wait);
  if (form == nullptr) return 1;
  if (command == L"find") return 0;
  if (command == L"controls") return Controls(form);
  if (command == L"close") return PostMessageW(form, WM_CLOSE, 0, 0) ? 0 : 1;
  if ((command == L"command" || command == L"click") && args.size() == 3) {
    const int id = _wtoi(args[2].c_str());
    HWND control = ControlById(form, id);
    if (control == nullptr) return 1;
    if (command == L"click") return PostMessageW(control, BM_CLICK, 0, 0) ? 0 : 1;
    return PostMessageW(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control)) ? 0 : 1;
  }
  return 2;
}
