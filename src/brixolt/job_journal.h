// Brixolt's journal of a job. It watches the job from outside: the window
// (status texts, error boxes, the job view's fields) and the transport
// (every exchange); the job logic knows nothing of it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/journal.h"
#include "platform/journal_transport.h"
#include "brixolt/window.h"

namespace brixolt {

class TForm17;

// Passes everything on to the real window and writes what the merchant
// would have seen. The secret is never written; the user only by its last
// four characters.
class JournalWindow final : public brixolt::Window {
 public:
  JournalWindow(brixolt::Window& inner, platform::Journal& journal, platform::JournalTransport& transport)
      : inner_(inner), journal_(journal), transport_(transport) {}

  void ShowStatus(std::string_view text, brixolt::StatusKind kind) override;
  void UseSmallStatusType() override { inner_.UseSmallStatusType(); }
  void ShowField(brixolt::JobField field, std::string_view value) override;
  void SetProgressMax(int maximum) override { inner_.SetProgressMax(maximum); }
  void SetProgressPosition(int position) override { inner_.SetProgressPosition(position); }
  void ShowProgress(bool visible) override { inner_.ShowProgress(visible); }
  bool ShowPicture(const std::string& path) override { return inner_.ShowPicture(path); }
  void ShowAnimation(bool visible) override { inner_.ShowAnimation(visible); }
  void ProcessMessages() override { inner_.ProcessMessages(); }
  void OnCancel(std::function<void()> handler) override { inner_.OnCancel(std::move(handler)); }
  void Pause(int milliseconds) override { inner_.Pause(milliseconds); }
  void ShowErrorBox(std::string_view message) override;
  void ArmCloseTimer(bool armed) override { inner_.ArmCloseTimer(armed); }
  // With the start of the last answer when the shop refused it.
  void Note(std::string_view text) override;

 private:
  brixolt::Window& inner_;
  platform::Journal& journal_;
  platform::JournalTransport& transport_;
  std::string lastStatus_;
  std::string user_;
  bool addressShown_ = false;
};

// The journal of one run with its two watchers. Hand window() and
// transport() to TForm17 in place of the real ones.
class JobJournal {
 public:
  // An empty folder: no journal, the watchers only pass things on.
  JobJournal(const std::string& folder, brixolt::Window& window, platform::Transport& transport,
             std::string_view argument);

  brixolt::Window& window() { return window_; }
  platform::Transport& transport() { return transport_; }

  // After the job: the outcome file it wrote, or that it wrote none.
  void JobEnded(const TForm17& form);
  // The program's exit code; the journal is complete.
  void ProgramEnded(int exitCode) { journal_.End(exitCode); }

 private:
  platform::Journal journal_;
  platform::JournalTransport transport_;
  JournalWindow window_;
};

// A whole run on a window that needs no message loop of its own (the
// console): the job with its journal; returns the exit code.
int RunJournaled(brixolt::Window& window, platform::Transport& transport, const std::string& argument);

// "…ab12": only the last four characters.
std::string UserEnding(std::string_view user);

}  // namespace brixolt
