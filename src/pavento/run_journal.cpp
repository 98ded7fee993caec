#include "pavento/run_journal.h"

#include "pavento/PaventoU.h"

#ifndef KORVANEL_VERSION
#define KORVANEL_VERSION "?"
#endif

namespace pavento {
namespace {

constexpr std::string_view kProgress = "Laden ... ";

std::string_view Caption(RadioButton button) {
  switch (button) {
    case RadioButton::A2007: return "Access 2007";
    case RadioButton::A2010: return "Access 2010";
    case RadioButton::A2013: return "Access 2013";
    case RadioButton::A2016: return "Access 2016";
  }
  return "Access";
}

}  // namespace

// The form asks for each version when the download starts; the one
// checked is the one chosen.
bool JournalWindow::Checked(RadioButton button) const {
  const bool checked = inner_.Checked(button);
  if (checked) {
    journal_.NameAfter(std::string(Caption(button)));
    journal_.Write("Version: " + std::string(Caption(button)));
  }
  return checked;
}

void JournalWindow::ShowStatus(std::string_view text) {
  inner_.ShowStatus(text);
  if (text == lastStatus_) return;
  lastStatus_.assign(text);
  // The counter changes every few kilobytes: its first and its last text
  // are written.
  if (text.starts_with(kProgress)) {
    if (progressWritten_) {
      heldProgress_.assign(text);
      return;
    }
    progressWritten_ = true;
  } else {
    WriteHeldProgress();
    progressWritten_ = false;
  }
  journal_.Write("Status: " + lastStatus_);
}

void JournalWindow::WriteHeldProgress() {
  if (!heldProgress_.empty()) journal_.Write("Status: " + heldProgress_);
  heldProgress_.clear();
}

void JournalWindow::ShowErrorBox(std::string_view message) {
  WriteHeldProgress();
  // Written before the box: it waits for the user, who may never come.
  journal_.Write("Fehlerfenster: " + std::string(message));
  transport_.WriteLastAnswer(false);
  journal_.Flush();
  inner_.ShowErrorBox(message);
}

RunJournal::RunJournal(const std::string& folder, Window& window, platform::Transport& transport,
                       const FormSetup& setup)
    : journal_(folder, "Pavento", KORVANEL_VERSION, "ohne_Download"), transport_(transport, journal_),
      window_(window, journal_, transport_) {
  journal_.Write("Download-Server: " + setup.downloadHost);
  journal_.Write("Zielordner: " + (setup.firstArgument.empty() ? setup.documentsFolder : setup.firstArgument));
}

void RunJournal::ProgramEnded(const TForm15& form, int exitCode) {
  if (const auto code = form.InstallerExitCode()) {
    journal_.Write("Installationsprogramm beendet, Exitcode: " + std::to_string(*code));
  }
  journal_.End(exitCode);
}

}  // namespace pavento
