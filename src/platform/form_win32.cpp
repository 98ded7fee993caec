#include "platform/form_win32.h"

#include <stdexcept>

namespace platform {

Win32Form::Win32Form(HINSTANCE instance, int iconId, const Look& look, Handler handler)
    : instance_(instance), handler_(std::move(handler)) {
  icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                        GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Proc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon_;
  windowClass.hIconSm = smallIcon_;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = look.className;
  RegisterClassExW(&windowClass);

  RECT frame{0, 0, look.clientWidth, look.clientHeight};
  AdjustWindowRectEx(&frame, look.style, FALSE, look.exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  form_ = CreateWindowExW(look.exStyle, look.className, look.caption, look.style,
                          work.left + (work.right - work.left - width) / 2,
                          work.top + (work.bottom - work.top - height) / 2, width, height, nullptr, nullptr, instance,
                          this);
  // Without a desktop there is no window, and no message would ever come.
  if (form_ == nullptr) throw std::runtime_error("Das Programmfenster kann nicht angelegt werden.");
}

Win32Form::~Win32Form() {
  if (form_ != nullptr && !destroyed_) DestroyWindow(form_);
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

HWND Win32Form::AddControl(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, int left,
                           int top, int width, int height, int id, HFONT font) {
  HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | style, left, top, width, height, form_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (control == nullptr) throw std::runtime_error("Das Programmfenster kann nicht angelegt werden.");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

LRESULT CALLBACK Win32Form::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->form_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_DESTROY) {
    self->destroyed_ = true;
    PostQuitMessage(0);
    return 0;
  }
  if (self->handler_) {
    if (const auto handled = self->handler_(message, wParam, lParam)) return *handled;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool Win32Form::Dispatch(MSG& message) {
  if (message.message == WM_QUIT) return false;
  if (destroyed_ || !IsDialogMessageW(form_, &message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

void Win32Form::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!Dispatch(message)) {
      // The window is gone; the loop that follows sees the quit again.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
  }
}

HFONT Tahoma(int height, bool bold) {
  return CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

int FontHeight(int points) {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return -MulDiv(points, dpi, 72);
}

}  // namespace platform
