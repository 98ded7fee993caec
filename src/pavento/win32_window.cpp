#include "pavento/win32_window.h"

#include <commctrl.h>

#include <exception>
#include <stdexcept>

#include "platform/win32_text.h"

namespace pavento {
namespace {

constexpr wchar_t kClassName[] = L"TForm15";
constexpr wchar_t kCaption[] = L"ACCESS Laufzeitversion";
constexpr int kClientWidth = 533;
constexpr int kClientHeight = 169;
constexpr int kStatusBarHeight = 19;

int IdOf(RadioButton button) { return kA2007Id + static_cast<int>(button); }

}  // namespace

Win32Window::Win32Window(HINSTANCE instance, int iconId) : instance_(instance) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                        GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = FormProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon_;
  windowClass.hIconSm = smallIcon_;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);

  // Tahoma, 11 pixels high.
  font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");

  // No WS_CLIPCHILDREN: the group box is see-through and the form paints under it.
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  const DWORD exStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  form_ = CreateWindowExW(exStyle, kClassName, kCaption, style, work.left + (work.right - work.left - width) / 2,
                          work.top + (work.bottom - work.top - height) / 2, width, height, nullptr, nullptr,
                          instance, this);
  // Without a desktop there is no window, and no message would ever come.
  if (form_ == nullptr) throw std::runtime_error("Das Programmfenster kann nicht angelegt werden.");
  CreateControls();
}

Win32Window::~Win32Window() {
  if (form_ != nullptr && !destroyed_) DestroyWindow(form_);
  if (font_ != nullptr) DeleteObject(font_);
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

HWND Win32Window::AddControl(const wchar_t* className, const wchar_t* text, DWORD style, int left, int top,
                             int width, int height, int id) {
  HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, left, top, width, height, form_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (control == nullptr) throw std::runtime_error("Das Programmfenster kann nicht angelegt werden.");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

// Created in tab order: the group with its versions, "abbrechen", then
// "herunterladen und installieren". The radio buttons sit on the group box
// as its siblings, so that their clicks reach the form.
void Win32Window::CreateControls() {
  constexpr int groupLeft = 8;
  constexpr int groupTop = 8;
  AddControl(L"BUTTON", L"ACCESS Laufzeitversion", BS_GROUPBOX, groupLeft, groupTop, 161, 137, kGroupBox1Id);
  const wchar_t* const captions[] = {L"Access 2007", L"Access 2010", L"Access 2013", L"Access 2016"};
  for (int i = 0; i < 4; ++i) {
    const DWORD style = BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
    AddControl(L"BUTTON", captions[i], style, groupLeft + 40, groupTop + 40 + 23 * i, 113, 17, kA2007Id + i);
  }
  AddControl(L"BUTTON", L"abbrechen", WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 435, 120, 75, 25, kButton2Id);
  AddControl(L"BUTTON", L"herunterladen und installieren", WS_TABSTOP | BS_PUSHBUTTON, 224, 120, 187, 25, kButton1Id);
  // Placed by hand at its height, rather than sized to its font.
  statusBar_ = AddControl(STATUSCLASSNAMEW, L"", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0,
                          kClientHeight - kStatusBarHeight, kClientWidth, kStatusBarHeight, kStatusBar1Id);
  // One part across the whole bar: its text is the bar's window text.
  int wholeWidth = -1;
  SendMessageW(statusBar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&wholeWidth));
}

LRESULT CALLBACK Win32Window::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->form_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && events_ != nullptr) {
        if (LOWORD(wParam) == kButton1Id) Dispatch(&FormEvents::Button1Click);
        if (LOWORD(wParam) == kButton2Id) Dispatch(&FormEvents::Button2Click);
      }
      return 0;
    case WM_CLOSE:
      // The close box: nothing under way is cut short.
      Close();
      return 0;
    case WM_DESTROY:
      destroyed_ = true;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(form_, message, wParam, lParam);
}

void Win32Window::Dispatch(void (FormEvents::*event)()) {
  ++depth_;
  try {
    (events_->*event)();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
  --depth_;
  if (depth_ == 0 && closeRequested_ && !destroyed_) DestroyWindow(form_);
}

void Win32Window::Run(FormEvents& form) {
  events_ = &form;
  ShowWindow(form_, SW_SHOWNORMAL);
  UpdateWindow(form_);
  SetFocus(GetDlgItem(form_, kA2007Id));
  Dispatch(&FormEvents::FormShow);
  MSG message;
  while (!destroyed_ && GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  events_ = nullptr;
}

bool Win32Window::Checked(RadioButton button) const {
  return IsDlgButtonChecked(form_, IdOf(button)) == BST_CHECKED;
}

void Win32Window::Check(RadioButton button) {
  if (destroyed_) return;
  CheckRadioButton(form_, kA2007Id, kA2016Id, IdOf(button));
}

void Win32Window::ShowStatus(std::string_view text) {
  if (destroyed_) return;
  SetWindowTextW(statusBar_, platform::Wide(text).c_str());
  UpdateWindow(statusBar_);
}

void Win32Window::ShowErrorBox(std::string_view message) {
  MessageBoxW(destroyed_ ? nullptr : form_, platform::Wide(message).c_str(), L"Pavento", MB_OK | MB_ICONERROR);
}

bool Win32Window::Dispatch(MSG& message) {
  if (message.message == WM_QUIT) return false;
  // Tab, arrows and the space bar work between the controls, as in a dialog.
  if (destroyed_ || !IsDialogMessageW(form_, &message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

void Win32Window::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!Dispatch(message)) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
  }
}

void Win32Window::Close() {
  closeRequested_ = true;
  if (depth_ == 0 && !destroyed_) DestroyWindow(form_);
}

}  // namespace pavento
