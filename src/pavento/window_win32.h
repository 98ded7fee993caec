// TForm15's window on Windows, drawn with the system's own controls.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>

#include "pavento/window.h"

namespace platform {
class Win32Form;
}
#include "resources.h"

namespace pavento {

class Win32Window final : public Window {
 public:
  // Creates the window, not yet shown. Throws std::runtime_error when it
  // cannot be created (no desktop to show it on).
  Win32Window(HINSTANCE instance, int iconId);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Shows the window, lets the form handle FormShow and runs the messages
  // until the window is gone.
  void Run(FormEvents& form);

  bool Checked(RadioButton button) const override;
  void Check(RadioButton button) override;
  void ShowStatus(std::string_view text) override;
  void ShowErrorBox(std::string_view message) override;
  void ProcessMessages() override;
  void Close() override;

 private:
  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam);
  HWND AddControl(const wchar_t* className, const wchar_t* text, DWORD style, int left, int top, int width,
                  int height, int id);
  void CreateControls();
  // Runs one event of the form; an error that escapes it goes to the box.
  void Dispatch(void (FormEvents::*event)());

  std::unique_ptr<platform::Win32Form> form_;
  HWND statusBar_ = nullptr;
  HFONT font_ = nullptr;
  FormEvents* events_ = nullptr;
  int depth_ = 0;  // events running, nested through ProcessMessages
  bool closeRequested_ = false;
};

}  // namespace pavento
