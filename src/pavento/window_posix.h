// The Linux stand-in for TForm15's window. It draws to standard error and
// takes its button presses as lines from standard input: "2007", "2010",
// "2013", "2016" pick a version, "herunterladen und installieren" and
// "abbrechen" press those buttons; Ctrl+C presses "abbrechen". The end of
// the input is the close box. While an event runs (the download, the
// installer) only "abbrechen" acts at once; the other lines wait until it
// is over, so a caller may write all its lines at once.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "pavento/window.h"

namespace pavento {

class ConsoleWindow final : public Window {
 public:
  // Starts listening to standard input and Ctrl+C; make it before any
  // other thread, which would otherwise take the Ctrl+C.
  ConsoleWindow();
  ~ConsoleWindow() override;
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  // Shows the window and runs its messages until it closes. The exit code
  // is 0 when the window closed itself, 1 when the close box ended it.
  int Run(FormEvents& form);

  bool Checked(RadioButton button) const override;
  void Check(RadioButton button) override;
  void ShowStatus(std::string_view text) override;
  void ShowErrorBox(std::string_view message) override;
  void ProcessMessages() override;
  void Close() override;

 private:
  struct Message {
    enum class Kind { Line, EndOfInput, Interrupt };
    Kind kind = Kind::Line;
    std::string text;
  };
  struct Inbox;
  void Handle(const Message& message);
  void Dispatch(void (FormEvents::*event)());
  void PrintRadioButtons();
  void FlushStatus(bool evenIfRecent);

  std::shared_ptr<Inbox> inbox_;
  std::deque<Message> held_;  // arrived while an event ran
  FormEvents* form_ = nullptr;
  std::array<bool, 4> checked_{true, false, false, false};
  int depth_ = 0;              // events running, nested through ProcessMessages
  bool closeBoxPressed_ = false;
  bool closed_ = false;
  int exitCode_ = 0;

  // A counter that ticks fast is shown at most a few times a second.
  std::string printedStatus_;
  std::string printedShape_;
  std::chrono::steady_clock::time_point printedAt_{};
  std::optional<std::string> heldStatus_;
};

}  // namespace pavento
