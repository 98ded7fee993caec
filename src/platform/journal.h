// The journal of one run: a UTF-8 text file a person reads, so that the
// reasons of yesterday's failed job are still there today. Nothing here can
// change how the run goes: a journal that cannot be written stays unwritten,
// and no call throws.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Journal {
 public:
  static constexpr int kKeptRuns = 50;
  static constexpr int kKeptDays = 30;

  // An empty folder: no journal. Journals older than kKeptDays days are
  // deleted now, but never one of the newest kKeptRuns - 1, so that with
  // this run's at least kKeptRuns stay.
  // `unnamed` names the file of a run that never named its command.
  Journal(std::string folder, std::string_view program, std::string_view version,
          std::string_view unnamed = "ohne_Befehl");
  // Ends it without an exit code, should End not have been called.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // The command names the file ("2026-12-13_091502_PRODAnl.txt"); lines
  // written before are held until then, or until the end of the run.
  void NameAfter(std::string_view command);
  // Never written as it is: shown as "***" wherever it would stand.
  void Hide(std::string_view secret);
  // One line, after the time of day; line breaks become blanks.
  void Write(std::string_view text);
  // Lines without a time: the start of an answer, say.
  void WriteBlock(std::string_view label, std::string_view text);
  // The end time and the exit code; nothing is written after it.
  void End(int exitCode);
  // Onto the disk now. Otherwise lines go with the first line written
  // kFlushInterval after the last flush, and at the end.
  void Flush();
  static constexpr std::chrono::milliseconds kFlushInterval{200};

  // The file, once it is named; empty before and without a journal.
  const std::string& path() const { return path_; }

 private:
  void Emit(std::string line);
  void Open(std::string_view command);
  void Finish(std::string_view exitLine);
  std::string Redacted(std::string_view text) const;

  std::string folder_;
  std::string unnamed_;
  std::string path_;
  std::ofstream file_;
  bool named_ = false;
  bool ended_ = false;
  std::vector<std::string> held_;
  std::vector<std::string> secrets_;
  std::chrono::system_clock::time_point start_;
  std::chrono::steady_clock::time_point flushed_{};
};

// Local time with its UTC offset, "2026-12-13 09:15:02 +01:00".
std::string LocalTimeText(std::chrono::system_clock::time_point when);
// "2026-12-13_091502_PRODAnl.txt"; characters a file name may not hold
// become "_".
std::string JournalFileName(std::chrono::system_clock::time_point start, std::string_view command);
// Deletes the journals (by their name's shape) of the folder that started
// before `since` (local time), but never one of the `keep` newest. Returns
// how many it deleted.
int PruneJournals(const std::string& folder, int keep, std::chrono::system_clock::time_point since);
// A text for the journal: valid UTF-8, no control characters.
std::string Printable(std::string_view text);

}  // namespace platform
