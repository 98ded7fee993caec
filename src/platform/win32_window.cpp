#include "platform/win32_window.h"

#include <commctrl.h>

#include <stdexcept>

#include "platform/picture_win32.h"
#include "platform/win32_text.h"

namespace platform {
namespace {

constexpr wchar_t kClassName[] = L"TForm17";
constexpr wchar_t kCaption[] = L"KORVANEL-REST Client";
constexpr int kClientWidth = 613;
constexpr int kClientHeight = 99;

constexpr UINT_PTR kTimer1 = 1;  // starts the job, once, 250 ms after start
constexpr UINT_PTR kTimer2 = 2;  // closes the window 1000 ms after it is armed
constexpr UINT_PTR kAnimationTimer = 3;

// Points to pixels at the screen's resolution, as a font height.
int FontHeight(int points) {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return -MulDiv(points, dpi, 72);
}

HFONT Tahoma(int points, bool bold) {
  return CreateFontW(FontHeight(points), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     L"Tahoma");
}

}  // namespace

Win32Window::Win32Window(HINSTANCE instance, int iconId, int animationId) : instance_(instance) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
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

  font_ = Tahoma(8, false);
  statusFont_ = Tahoma(10, true);
  smallStatusFont_ = Tahoma(7, false);
  buttonFont_ = Tahoma(8, true);
  animation_ = LoadAnimationResource(instance, animationId, GetSysColor(COLOR_BTNFACE));

  // A small tool window that still has its button in the task bar.
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;

  form_ = CreateWindowExW(exStyle, kClassName, kCaption, style, left, top, width, height, nullptr, nullptr, instance,
                          this);
  // Without a desktop there is no window, and no message would ever come.
  if (form_ == nullptr) throw std::runtime_error("Das Programmfenster kann nicht angelegt werden.");
  CreateControls();
  ShowWindow(form_, SW_SHOWNORMAL);
  UpdateWindow(form_);
  SetFocus(eurl_);
  SetTimer(form_, kTimer1, 250, nullptr);
}

Win32Window::~Win32Window() {
  if (form_ != nullptr && !destroyed_) DestroyWindow(form_);
  for (HFONT font : {font_, statusFont_, smallStatusFont_, buttonFont_}) {
    if (font != nullptr) DeleteObject(font);
  }
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

HWND Win32Window::AddControl(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, int left,
                             int top, int width, int height, int id, HFONT font) {
  HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | style, left, top, width, height, form_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (control == nullptr) throw std::runtime_error("Das Programmfenster kann nicht angelegt werden.");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void Win32Window::CreateControls() {
  label1_ = AddControl(L"STATIC", L"URL", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 8, 8, 22, 13, kLabel1Id, font_);
  eurl_ = AddControl(L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 36, 4,
                     430, 21, kEurlId, font_);
  // Long shop answers have long words; they wrap too rather than vanish.
  lhinw_ = AddControl(L"STATIC", L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0, 8, 30, 452, 40,
                      kLHinwId, statusFont_);
  const int animWidth = animation_ ? animation_->width : 40;
  const int animHeight = animation_ ? animation_->height : 40;
  anim_ = AddControl(L"STATIC", L"", SS_OWNERDRAW, 0, 486, 10, animWidth, animHeight, kAnimId, font_);
  pic_ = AddControl(L"STATIC", L"", WS_VISIBLE | SS_OWNERDRAW, 0, kClientWidth - 66, 1, 66, 97, kPicId, font_);
  pbar_ = AddControl(PROGRESS_CLASSW, L"", PBS_SMOOTH, 0, 8, 76, 463, 17, kPbarId, font_);
  button2_ = AddControl(L"BUTTON", L"abbrechen", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 474, 70, 70, 25,
                        kButton2Id, buttonFont_);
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
      if (LOWORD(wParam) == kButton2Id && HIWORD(wParam) == BN_CLICKED && onCancel_) onCancel_();
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // A read-only field keeps the look of a field.
      if (reinterpret_cast<HWND>(lParam) == eurl_) {
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_CLOSE:
      if (jobRunning_) {
        closeRequested_ = true;
        if (onCancel_) onCancel_();
        return 0;
      }
      DestroyWindow(form_);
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

void Win32Window::OnTimer(UINT_PTR id) {
  if (id == kTimer1) {
    KillTimer(form_, kTimer1);
    timer1Fired_ = true;
  } else if (id == kTimer2) {
    KillTimer(form_, kTimer2);
    closeTimerArmed_ = false;
    if (jobRunning_) {
      closeRequested_ = true;
    } else {
      DestroyWindow(form_);
    }
  } else if (id == kAnimationTimer && animation_) {
    animationFrame_ = (animationFrame_ + 1) % animation_->frames.size();
    InvalidateRect(anim_, nullptr, FALSE);
  }
}

void Win32Window::DrawItem(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  const RECT& box = item.rcItem;
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  if (item.hwndItem == pic_ && picture_) {
    picture_->Paint(dc, box);
  } else if (item.hwndItem == anim_ && animation_) {
    HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, animation_->frames[animationFrame_]);
    BitBlt(dc, box.left, box.top, animation_->width, animation_->height, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
}

void Win32Window::ShowStatus(std::string_view text) {
  if (destroyed_) return;
  SetWindowTextW(lhinw_, Wide(text).c_str());
  // Shown at once, also where the job lets no messages run for a while.
  UpdateWindow(lhinw_);
}

void Win32Window::UseSmallStatusType() {
  if (destroyed_) return;
  SendMessageW(lhinw_, WM_SETFONT, reinterpret_cast<WPARAM>(smallStatusFont_), TRUE);
}

void Win32Window::ShowField(JobField field, std::string_view value) {
  // The other fields of the job view are not visible; the secret never is.
  if (field != JobField::EURL || destroyed_) return;
  SetWindowTextW(eurl_, Wide(value).c_str());
  UpdateWindow(eurl_);
}

void Win32Window::SetProgressMax(int maximum) {
  if (destroyed_) return;
  SendMessageW(pbar_, PBM_SETRANGE32, 0, maximum);
  UpdateWindow(pbar_);
}

void Win32Window::SetProgressPosition(int position) {
  if (destroyed_) return;
  SendMessageW(pbar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  UpdateWindow(pbar_);
}

void Win32Window::ShowProgress(bool visible) {
  if (destroyed_) return;
  ShowWindow(pbar_, visible ? SW_SHOWNA : SW_HIDE);
  UpdateWindow(form_);
}

bool Win32Window::ShowPicture(const std::string& path) {
  auto picture = LoadBoxPicture(path, 66, 97, GetSysColor(COLOR_BTNFACE));
  if (!picture) return false;
  if (destroyed_) return true;
  picture_ = std::move(picture);
  InvalidateRect(pic_, nullptr, FALSE);
  UpdateWindow(pic_);
  return true;
}

void Win32Window::ShowAnimation(bool visible) {
  if (destroyed_ || !animation_) return;
  ShowWindow(anim_, visible ? SW_SHOWNA : SW_HIDE);
  if (visible && animation_->frames.size() > 1) {
    SetTimer(form_, kAnimationTimer, static_cast<UINT>(animation_->delayMs), nullptr);
  } else {
    KillTimer(form_, kAnimationTimer);
  }
}

bool Win32Window::Dispatch(MSG& message) {
  if (message.message == WM_QUIT) return false;
  // Tab and the space bar work between the controls, as in a dialog.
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
      // The window is gone; the loop that follows the job ends on this.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
  }
}

void Win32Window::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void Win32Window::ShowErrorBox(std::string_view message) {
  MessageBoxW(destroyed_ ? nullptr : form_, Wide(message).c_str(), L"Brixolt", MB_OK | MB_ICONERROR);
}

void Win32Window::ArmCloseTimer(bool armed) {
  closeTimerArmed_ = armed;
  if (destroyed_) return;
  if (armed) {
    SetTimer(form_, kTimer2, 1000, nullptr);
  } else {
    KillTimer(form_, kTimer2);
  }
}

bool Win32Window::WaitForTimer1() {
  MSG message;
  while (!timer1Fired_ && !destroyed_) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) return false;
    Dispatch(message);
  }
  return timer1Fired_ && !destroyed_;
}

void Win32Window::RunUntilClosed() {
  if (closeRequested_ && !destroyed_) DestroyWindow(form_);
  MSG message;
  while (!destroyed_ && GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

}  // namespace platform
