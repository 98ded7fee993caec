// What TForm15 needs from its window, and what the window reports back.
// The console stands in for it on Linux; a Win32 window draws the real one.
#pragma once

#include <string_view>

namespace pavento {

// The radio buttons of GroupBox1; they exclude each other.
enum class RadioButton { A2007, A2010, A2013, A2016 };

class Window {
 public:
  virtual ~Window() = default;

  virtual bool Checked(RadioButton button) const = 0;
  virtual void Check(RadioButton button) = 0;
  // StatusBar1's one simple text.
  virtual void ShowStatus(std::string_view text) = 0;
  // The standard error box; returns when the user has dismissed it.
  virtual void ShowErrorBox(std::string_view message) = 0;
  // Let pending window messages run; a button pressed meanwhile is handled
  // inside this call.
  virtual void ProcessMessages() = 0;
  // Closing the one window ends the program once the running event is over.
  virtual void Close() = 0;
};

// The window's events, handled by the form.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  virtual void FormShow() = 0;
  virtual void Button1Click() = 0;  // "herunterladen und installieren"
  virtual void Button2Click() = 0;  // "abbrechen"
};

}  // namespace pavento
