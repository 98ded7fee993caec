#include "brixolt/job_journal.h"

#include "brixolt/Rest2U.h"
#include "brixolt/job_file.h"
#include "platform/journal_folder.h"
#include "platform/text.h"

#ifndef KORVANEL_VERSION
#define KORVANEL_VERSION "?"
#endif

namespace brixolt {
std::string UserEnding(std::string_view user) {
  const std::size_t length = platform::Utf16Length(user);
  if (length == 0) return "(leer)";
  return "\xE2\x80\xA6" + platform::Utf16Mid(user, length > 4 ? length - 4 : 0, 4);
}

void JournalWindow::ShowStatus(std::string_view text, brixolt::StatusKind kind) {
  inner_.ShowStatus(text, kind);
  if (text == lastStatus_) return;
  lastStatus_.assign(text);
  journal_.Write("Status: " + lastStatus_);
  if (kind == brixolt::StatusKind::Error || kind == brixolt::StatusKind::ItemFailed) transport_.WriteLastAnswer(false);
}

void JournalWindow::Note(std::string_view text) {
  journal_.Write("Hinweis: " + std::string(text));
  transport_.WriteLastAnswer(false);
  inner_.Note(text);
}

void JournalWindow::ShowErrorBox(std::string_view message) {
  // Written before the box: it waits for the merchant, who may never come.
  journal_.Write("Fehlerfenster: " + std::string(message));
  transport_.WriteLastAnswer(true);
  journal_.Flush();
  inner_.ShowErrorBox(message);
}

void JournalWindow::ShowField(brixolt::JobField field, std::string_view value) {
  using brixolt::JobField;
  switch (field) {
    case JobField::EURL:
      journal_.Write((addressShown_ ? "Adresse: " : "Shop: ") + platform::AddressWithoutCredentials(value));
      addressShown_ = true;
      break;
    case JobField::ECK:
      user_.assign(value);
      journal_.Hide(value);
      journal_.Write("Benutzer: " + UserEnding(value));
      break;
    case JobField::ECS: {
      journal_.Hide(value);
      // WordPress takes an application password with or without its blanks.
      std::string withoutBlanks(value);
      std::erase(withoutBlanks, ' ');
      journal_.Hide(withoutBlanks);
      break;
    }
    case JobField::ecmd:
      journal_.NameAfter(value);
      journal_.Write("Befehl: " + std::string(value));
      break;
    case JobField::Eofn: journal_.Write("Ergebnisdatei: " + std::string(value)); break;
    default: break;
  }
  inner_.ShowField(field, value);
}

JobJournal::JobJournal(const std::string& folder, brixolt::Window& window, platform::Transport& transport,
                       std::string_view argument)
    : journal_(folder, "Brixolt", KORVANEL_VERSION), transport_(transport, journal_),
      window_(window, journal_, transport_) {
  const std::string path = JobFilePath(argument);
  journal_.Write(path.empty() ? "Aufruf ohne Auftragsdatei: \"" + std::string(argument) + "\""
                              : "Auftragsdatei: " + path);
}

void JobJournal::JobEnded(const TForm17& form) {
  const std::string& outcome = form.OutcomeWritten();
  journal_.Write(outcome.empty() ? "Keine Ergebnisdatei geschrieben" : "Ergebnisdatei geschrieben: " + outcome);
}

int RunJournaled(brixolt::Window& window, platform::Transport& transport, const std::string& argument) {
  JobJournal journal(platform::JournalFolder("Brixolt"), window, transport, argument);
  TForm17 form(journal.window(), journal.transport(), argument);
  const int exitCode = form.Run();
  journal.JobEnded(form);
  journal.ProgramEnded(exitCode);
  return exitCode;
}

}  // namespace brixolt
