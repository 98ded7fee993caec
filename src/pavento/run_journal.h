// Pavento's journal of a run. It watches the window (the version chosen,
// status texts, error boxes) and the transport (the download); TForm15
// knows nothing of it.
#pragma once

#include <string>

#include "pavento/window.h"
#include "platform/journal.h"
#include "platform/journal_transport.h"

namespace pavento {

class TForm15;
struct FormSetup;

class JournalWindow final : public Window {
 public:
  JournalWindow(Window& inner, platform::Journal& journal, platform::JournalTransport& transport)
      : inner_(inner), journal_(journal), transport_(transport) {}

  bool Checked(RadioButton button) const override;
  void Check(RadioButton button) override { inner_.Check(button); }
  void ShowStatus(std::string_view text) override;
  void ShowErrorBox(std::string_view message) override;
  void ProcessMessages() override { inner_.ProcessMessages(); }
  void Close() override { inner_.Close(); }

 private:
  void WriteHeldProgress();

  Window& inner_;
  platform::Journal& journal_;
  platform::JournalTransport& transport_;
  std::string lastStatus_;
  bool progressWritten_ = false;  // the counter's first text
  std::string heldProgress_;     // its latest, not yet written
};

// The journal of one run with its two watchers. Hand window() and
// transport() to TForm15 in place of the real ones.
class RunJournal {
 public:
  // An empty folder: no journal, the watchers only pass things on.
  RunJournal(const std::string& folder, Window& window, platform::Transport& transport, const FormSetup& setup);

  Window& window() { return window_; }
  platform::Transport& transport() { return transport_; }

  // The installer's exit code, if one ran; the program's exit code.
  void ProgramEnded(const TForm15& form, int exitCode);

 private:
  platform::Journal journal_;
  platform::JournalTransport transport_;
  JournalWindow window_;
};

}  // namespace pavento
