// What the two programs' Win32 windows are made of: a window class with the
// program's icon, the form centred in the work area, controls in a given
// font, and the dialog-style message pump.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace platform {

class Win32Form {
 public:
  // The form's own handling of a message; nothing: the default handling.
  using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;

  struct Look {
    const wchar_t* className;
    const wchar_t* caption;
    int clientWidth;
    int clientHeight;
    DWORD style;
    DWORD exStyle;
  };

  // Creates the form, not yet shown. Throws std::runtime_error when it
  // cannot be created (no desktop to show it on).
  Win32Form(HINSTANCE instance, int iconId, const Look& look, Handler handler);
  ~Win32Form();
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  HWND handle() const { return form_; }
  bool destroyed() const { return destroyed_; }

  // A visible-or-not child control of the form; throws like the constructor.
  HWND AddControl(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, int left, int top,
                  int width, int height, int id, HFONT font);
  // One message; false for WM_QUIT. Tab, arrows and the space bar move
  // between the controls, as in a dialog.
  bool Dispatch(MSG& message);
  // Lets pending messages run; a WM_QUIT among them is posted again.
  void ProcessMessages();

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  Handler handler_;
  HWND form_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  bool destroyed_ = false;
};

// Tahoma of that height in pixels (negative: the characters' height).
HFONT Tahoma(int height, bool bold);
// Points as a font height in pixels at the screen's resolution.
int FontHeight(int points);

}  // namespace platform
