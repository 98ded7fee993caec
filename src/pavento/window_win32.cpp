#include "pavento/window_win32.h"

#include <commctrl.h>

#include <exception>
#include <stdexcept>

#include "platform/form_win32.h"
#include "platform/text_win32.h"

namespace pavento {
namespace {

// No WS_CLIPCHILDREN: the group box is see-through and the form paints under it.
constexpr platform::Win32Form::Look kLook{L"TForm15", L"ACCESS Laufzeitversion", 533, 169,
                                          WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                          WS_EX_APPWINDOW | WS_EX_CONTROLPARENT};
constexpr int kStatusBarHeight = 19;

int IdOf(RadioButton button) { return PAVENTO_A2007 + static_cast<int>(button); }

}  // namespace

Win32Window::Win32Window(HINSTANCE instance, int iconId) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // Tahoma, 11 pixels high.
  font_ = platform::Tahoma(-11, false);
  form_ = std::make_unique<platform::Win32Form>(instance, iconId, kLook,
                                                [this](UINT message, WPARAM wParam, LPARAM lParam) {
                                                  return Handle(message, wParam, lParam);
                                                });
  CreateControls();
}

Win32Window::~Win32Window() {
  form_.reset();
  if (font_ != nullptr) DeleteObject(font_);
}

HWND Win32Window::AddControl(const wchar_t* className, const wchar_t* text, DWORD style, int left, int top,
                             int width, int height, int id) {
  return form_->AddControl(className, text, WS_VISIBLE | style, 0, left, top, width, height, id, font_);
}

// Created in tab order: the group with its versions, "abbrechen", then
// "herunterladen und installieren". The radio buttons sit on the group box
// as its siblings, so that their clicks reach the form.
void Win32Window::CreateControls() {
  constexpr int groupLeft = 8;
  constexpr int groupTop = 8;
  AddControl(L"BUTTON", L"ACCESS Laufzeitversion", BS_GROUPBOX, groupLeft, groupTop, 161, 137, PAVENTO_GROUPBOX1);
  const wchar_t* const captions[] = {L"Access 2007", L"Access 2010", L"Access 2013", L"Access 2016"};
  for (int i = 0; i < 4; ++i) {
    const DWORD style = BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
    AddControl(L"BUTTON", captions[i], style, groupLeft + 40, groupTop + 40 + 23 * i, 113, 17, PAVENTO_A2007 + i);
  }
  AddControl(L"BUTTON", L"abbrechen", WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 435, 120, 75, 25, PAVENTO_BUTTON2);
  AddControl(L"BUTTON", L"herunterladen und installieren", WS_TABSTOP | BS_PUSHBUTTON, 224, 120, 187, 25,
             PAVENTO_BUTTON1);
  // Placed by hand at its height, rather than sized to its font.
  statusBar_ = AddControl(STATUSCLASSNAMEW, L"", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0,
                          kLook.clientHeight - kStatusBarHeight, kLook.clientWidth, kStatusBarHeight,
                          PAVENTO_STATUSBAR1);
  // One part across the whole bar: its text is the bar's window text.
  int wholeWidth = -1;
  SendMessageW(statusBar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&wholeWidth));
}

std::optional<LRESULT> Win32Window::Handle(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && events_ != nullptr) {
        if (LOWORD(wParam) == PAVENTO_BUTTON1) Dispatch(&FormEvents::Button1Click);
        if (LOWORD(wParam) == PAVENTO_BUTTON2) Dispatch(&FormEvents::Button2Click);
      }
      return 0;
    case WM_CLOSE:
      // The close box: nothing under way is cut short.
      Close();
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

void Win32Window::Dispatch(void (FormEvents::*event)()) {
  ++depth_;
  try {
    (events_->*event)();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
  --depth_;
  if (depth_ == 0 && closeRequested_ && !form_->destroyed()) DestroyWindow(form_->handle());
}

void Win32Window::Run(FormEvents& form) {
  events_ = &form;
  ShowWindow(form_->handle(), SW_SHOWNORMAL);
  UpdateWindow(form_->handle());
  SetFocus(GetDlgItem(form_->handle(), PAVENTO_A2007));
  Dispatch(&FormEvents::FormShow);
  MSG message;
  while (!form_->destroyed() && GetMessageW(&message, nullptr, 0, 0) > 0) form_->Dispatch(message);
  events_ = nullptr;
}

bool Win32Window::Checked(RadioButton button) const {
  return IsDlgButtonChecked(form_->handle(), IdOf(button)) == BST_CHECKED;
}

void Win32Window::Check(RadioButton button) {
  if (form_->destroyed()) return;
  CheckRadioButton(form_->handle(), PAVENTO_A2007, PAVENTO_A2016, IdOf(button));
}

void Win32Window::ShowStatus(std::string_view text) {
  if (form_->destroyed()) return;
  SetWindowTextW(statusBar_, platform::Wide(text).c_str());
  UpdateWindow(statusBar_);
}

void Win32Window::ShowErrorBox(std::string_view message) {
  MessageBoxW(form_->destroyed() ? nullptr : form_->handle(), platform::Wide(message).c_str(), L"Pavento",
              MB_OK | MB_ICONERROR);
}

void Win32Window::ProcessMessages() { form_->ProcessMessages(); }

void Win32Window::Close() {
  closeRequested_ = true;
  if (depth_ == 0 && !form_->destroyed()) DestroyWindow(form_->handle());
}

}  // namespace pavento
