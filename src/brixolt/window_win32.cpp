#include "brixolt/window_win32.h"

#include <commctrl.h>

#include <stdexcept>

#include "platform/picture_win32.h"
#include "platform/form_win32.h"
#include "platform/text_win32.h"

namespace brixolt {
namespace {

// A small tool window that still has its button in the task bar.
constexpr platform::Win32Form::Look kLook{L"TForm17", L"KORVANEL-REST Client", 613, 99,
                                          WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                                          WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT};

constexpr UINT_PTR kTimer1 = 1;  // starts the job, once, 250 ms after start
constexpr UINT_PTR kTimer2 = 2;  // closes the window 1000 ms after it is armed
constexpr UINT_PTR kAnimationTimer = 3;

}  // namespace

Win32Window::Win32Window(HINSTANCE instance, int iconId, int animationId) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  font_ = platform::Tahoma(platform::FontHeight(8), false);
  statusFont_ = platform::Tahoma(platform::FontHeight(10), true);
  smallStatusFont_ = platform::Tahoma(platform::FontHeight(7), false);
  buttonFont_ = platform::Tahoma(platform::FontHeight(8), true);
  animation_ = platform::LoadAnimationResource(instance, animationId, GetSysColor(COLOR_BTNFACE));

  form_ = std::make_unique<platform::Win32Form>(instance, iconId, kLook,
                                      [this](UINT message, WPARAM wParam, LPARAM lParam) {
                                        return Handle(message, wParam, lParam);
                                      });
  CreateControls();
  ShowWindow(form_->handle(), SW_SHOWNORMAL);
  UpdateWindow(form_->handle());
  SetFocus(eurl_);
  SetTimer(form_->handle(), kTimer1, 250, nullptr);
}

Win32Window::~Win32Window() {
  form_.reset();
  for (HFONT font : {font_, statusFont_, smallStatusFont_, buttonFont_}) {
    if (font != nullptr) DeleteObject(font);
  }
}

void Win32Window::CreateControls() {
  label1_ =
      form_->AddControl(L"STATIC", L"URL", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 8, 8, 22, 13, BRIXOLT_LABEL1, font_);
  eurl_ = form_->AddControl(L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                            36, 4, 430, 21, BRIXOLT_EURL, font_);
  // Long shop answers have long words; they wrap too rather than vanish.
  lhinw_ = form_->AddControl(L"STATIC", L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0, 8, 30, 452, 40,
                             BRIXOLT_LHINW, statusFont_);
  const int animWidth = animation_ ? animation_->width : 40;
  const int animHeight = animation_ ? animation_->height : 40;
  anim_ = form_->AddControl(L"STATIC", L"", SS_OWNERDRAW, 0, 486, 10, animWidth, animHeight, BRIXOLT_ANIM, font_);
  pic_ = form_->AddControl(L"STATIC", L"", WS_VISIBLE | SS_OWNERDRAW, 0, kLook.clientWidth - 66, 1, 66, 97, BRIXOLT_PIC,
                           font_);
  pbar_ = form_->AddControl(PROGRESS_CLASSW, L"", PBS_SMOOTH, 0, 8, 76, 463, 17, BRIXOLT_PBAR, font_);
  button2_ = form_->AddControl(L"BUTTON", L"abbrechen", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 474, 70, 70, 25,
                               BRIXOLT_BUTTON2, buttonFont_);
}

std::optional<LRESULT> Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == BRIXOLT_BUTTON2 && HIWORD(wParam) == BN_CLICKED && onCancel_) onCancel_();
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
      DestroyWindow(form_->handle());
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

void Win32Window::OnTimer(UINT_PTR id) {
  if (id == kTimer1) {
    KillTimer(form_->handle(), kTimer1);
    timer1Fired_ = true;
  } else if (id == kTimer2) {
    KillTimer(form_->handle(), kTimer2);
    closeTimerArmed_ = false;
    if (jobRunning_) {
      closeRequested_ = true;
    } else {
      DestroyWindow(form_->handle());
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

void Win32Window::ShowStatus(std::string_view text, brixolt::StatusKind) {
  if (form_->destroyed()) return;
  SetWindowTextW(lhinw_, platform::Wide(text).c_str());
  // Shown at once, also where the job lets no messages run for a while.
  UpdateWindow(lhinw_);
}

void Win32Window::UseSmallStatusType() {
  if (form_->destroyed()) return;
  SendMessageW(lhinw_, WM_SETFONT, reinterpret_cast<WPARAM>(smallStatusFont_), TRUE);
}

void Win32Window::ShowField(brixolt::JobField field, std::string_view value) {
  // The other fields of the job view are not visible; the secret never is.
  if (field != brixolt::JobField::EURL || form_->destroyed()) return;
  SetWindowTextW(eurl_, platform::Wide(value).c_str());
  UpdateWindow(eurl_);
}

void Win32Window::SetProgressMax(int maximum) {
  if (form_->destroyed()) return;
  SendMessageW(pbar_, PBM_SETRANGE32, 0, maximum);
  UpdateWindow(pbar_);
}

void Win32Window::SetProgressPosition(int position) {
  if (form_->destroyed()) return;
  SendMessageW(pbar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  UpdateWindow(pbar_);
}

void Win32Window::ShowProgress(bool visible) {
  if (form_->destroyed()) return;
  ShowWindow(pbar_, visible ? SW_SHOWNA : SW_HIDE);
  UpdateWindow(form_->handle());
}

bool Win32Window::ShowPicture(const std::string& path) {
  auto picture = platform::LoadBoxPicture(path, 66, 97, GetSysColor(COLOR_BTNFACE));
  if (!picture) return false;
  if (form_->destroyed()) return true;
  picture_ = std::move(picture);
  InvalidateRect(pic_, nullptr, FALSE);
  UpdateWindow(pic_);
  return true;
}

void Win32Window::ShowAnimation(bool visible) {
  if (form_->destroyed() || !animation_) return;
  ShowWindow(anim_, visible ? SW_SHOWNA : SW_HIDE);
  if (visible && animation_->frames.size() > 1) {
    SetTimer(form_->handle(), kAnimationTimer, static_cast<UINT>(animation_->delayMs), nullptr);
  } else {
    KillTimer(form_->handle(), kAnimationTimer);
  }
}

void Win32Window::ProcessMessages() { form_->ProcessMessages(); }

void Win32Window::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void Win32Window::ShowErrorBox(std::string_view message) {
  MessageBoxW(form_->destroyed() ? nullptr : form_->handle(), platform::Wide(message).c_str(), L"Brixolt",
              MB_OK | MB_ICONERROR);
}

void Win32Window::ArmCloseTimer(bool armed) {
  closeTimerArmed_ = armed;
  if (form_->destroyed()) return;
  if (armed) {
    SetTimer(form_->handle(), kTimer2, 1000, nullptr);
  } else {
    KillTimer(form_->handle(), kTimer2);
  }
}

bool Win32Window::WaitForTimer1() {
  MSG message;
  while (!timer1Fired_ && !form_->destroyed()) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) return false;
    form_->Dispatch(message);
  }
  return timer1Fired_ && !form_->destroyed();
}

void Win32Window::RunUntilClosed() {
  if (closeRequested_ && !form_->destroyed()) DestroyWindow(form_->handle());
  MSG message;
  while (!form_->destroyed() && GetMessageW(&message, nullptr, 0, 0) > 0) form_->Dispatch(message);
}

}  // namespace brixolt
