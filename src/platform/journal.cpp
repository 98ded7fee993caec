#include "platform/journal.h"

#include <algorithm>
#include <ctime>
#include <exception>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

using Clock = std::chrono::system_clock;

constexpr std::string_view kStampShape = "0000-00-00_000000";  // 0 stands for a digit

std::tm LocalParts(std::time_t when) {
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &when);
#else
  localtime_r(&when, &parts);
#endif
  return parts;
}

// Seconds since 1970 of the calendar fields read as UTC.
long long AsUtcSeconds(const std::tm& parts) {
  long long year = parts.tm_year + 1900;
  const int month = parts.tm_mon + 1;
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + parts.tm_mday - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long long days = era * 146097 + dayOfEra - 719468;
  return days * 86400 + parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

std::string Format(const std::tm& parts, const char* format) {
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

std::string TimeOfDay(Clock::time_point when) {
  const std::time_t seconds = Clock::to_time_t(when);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::string text = Format(LocalParts(seconds), "%H:%M:%S.");
  const std::string digits = std::to_string(millis);
  return text + std::string(3 - digits.size(), '0') + digits;
}

bool IsJournalName(std::string_view name) {
  if (name.size() < kStampShape.size() + 4 || !name.ends_with(".txt")) return false;
  for (std::size_t i = 0; i < kStampShape.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kStampShape[i] == '0' ? !digit : name[i] != kStampShape[i]) return false;
  }
  const char after = name[kStampShape.size()];
  return after == '_' || after == '.';
}

// The length of the UTF-8 sequence at the start of `text`, 0 when invalid.
std::size_t SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t lowest = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, lowest = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, lowest = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, lowest = 0x10000;
  else return 0;
  if (text.size() < length) return 0;
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string LocalTimeText(Clock::time_point when) {
  const std::time_t seconds = Clock::to_time_t(when);
  const std::tm parts = LocalParts(seconds);
  const long long offset = AsUtcSeconds(parts) - static_cast<long long>(seconds);
  const long long minutes = (offset < 0 ? -offset : offset) / 60;
  const std::string hours = std::to_string(minutes / 60);
  const std::string rest = std::to_string(minutes % 60);
  return Format(parts, "%Y-%m-%d %H:%M:%S ") + (offset < 0 ? "-" : "+") + (hours.size() < 2 ? "0" : "") + hours +
         ":" + (rest.size() < 2 ? "0" : "") + rest;
}

std::string JournalFileName(Clock::time_point start, std::string_view command) {
  std::string name = Format(LocalParts(Clock::to_time_t(start)), "%Y-%m-%d_%H%M%S") + "_";
  std::string tail;
  for (const char c : command) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    tail.push_back(plain ? c : '_');
    if (tail.size() == 40) break;
  }
  return name + (tail.empty() ? "ohne_Befehl" : tail) + ".txt";
}

int PruneJournals(const std::string& folder, int keep, Clock::time_point since) {
  std::vector<std::string> journals;
  for (std::string& name : FileNamesIn(folder)) {
    if (IsJournalName(name)) journals.push_back(std::move(name));
  }
  if (static_cast<int>(journals.size()) <= keep) return 0;
  // The names begin with the start time: the newest sort last, and a name
  // before the stamp of `since` started before it.
  std::sort(journals.begin(), journals.end());
  const std::string sinceStamp = JournalFileName(since, "");
  int deleted = 0;
  for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < journals.size(); ++i) {
    if (journals[i].compare(0, kStampShape.size(), sinceStamp, 0, kStampShape.size()) >= 0) break;
    if (RemoveFile(JoinPath(folder, journals[i]))) ++deleted;
  }
  return deleted;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = SequenceLength(text);
    if (length == 0) {
      out.push_back('?');
      text.remove_prefix(1);
      continue;
    }
    const auto c = static_cast<unsigned char>(text[0]);
    if (length == 1 && (c < 0x20 || c == 0x7F)) {
      out.push_back(' ');
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

Journal::Journal(std::string folder, std::string_view program, std::string_view version, std::string_view unnamed)
    : folder_(std::move(folder)), unnamed_(unnamed), start_(Clock::now()) {
  if (folder_.empty()) return;
  try {
    if (!MakeFolders(folder_)) {
      folder_.clear();
      return;
    }
    PruneJournals(folder_, kKeptRuns - 1, start_ - std::chrono::hours(24 * kKeptDays));
    Emit(std::string(program) + " " + std::string(version));
    Emit("Beginn:  " + LocalTimeText(start_));
  } catch (const std::exception&) {
    folder_.clear();
  }
}

Journal::~Journal() { Finish("Exitcode: unbekannt"); }

void Journal::End(int exitCode) { Finish("Exitcode: " + std::to_string(exitCode)); }

void Journal::Finish(std::string_view exitLine) {
  if (ended_ || folder_.empty()) return;
  try {
    Emit("Ende:    " + LocalTimeText(Clock::now()));
    Emit(std::string(exitLine));
    if (!named_) Open(unnamed_);
  } catch (const std::exception&) {
  }
  ended_ = true;
  if (file_.is_open()) file_.close();
}

void Journal::NameAfter(std::string_view command) {
  if (named_ || ended_ || folder_.empty()) return;
  try {
    Open(command);
  } catch (const std::exception&) {
  }
}

void Journal::Open(std::string_view command) {
  named_ = true;
  const std::string name = JournalFileName(start_, command);
  std::string path = JoinPath(folder_, name);
  // Two runs of one command in the same second keep a file each.
  for (int copy = 2; FileExists(path) && copy < 100; ++copy) {
    path = JoinPath(folder_, name.substr(0, name.size() - 4) + "_" + std::to_string(copy) + ".txt");
  }
  file_.open(NativePath(path), std::ios::binary | std::ios::trunc);
  if (!file_) {
    held_.clear();
    return;
  }
  path_ = path;
  std::string start = "\xEF\xBB\xBF";
  for (const std::string& line : held_) start += line + "\r\n";
  std::vector<std::string>().swap(held_);
  file_ << start;
  file_.flush();
}

void Journal::Hide(std::string_view secret) {
  // A very short "secret" would turn ordinary words into stars.
  if (secret.size() < 4) return;
  if (std::find(secrets_.begin(), secrets_.end(), secret) == secrets_.end()) secrets_.emplace_back(secret);
  std::sort(secrets_.begin(), secrets_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
}

std::string Journal::Redacted(std::string_view text) const {
  std::string out(text);
  for (const std::string& secret : secrets_) {
    if (out.find(secret) != std::string::npos) out = ReplaceAll(out, secret, "***");
  }
  return out;
}

void Journal::Write(std::string_view text) {
  if (ended_ || folder_.empty()) return;
  try {
    Emit(TimeOfDay(Clock::now()) + "  " + Printable(Redacted(text)));
  } catch (const std::exception&) {
  }
}

void Journal::WriteBlock(std::string_view label, std::string_view text) {
  if (ended_ || folder_.empty()) return;
  try {
    Emit(TimeOfDay(Clock::now()) + "  " + std::string(label));
    for (const std::string& line : SplitLines(Redacted(text))) Emit("      " + Printable(line));
    Flush();
  } catch (const std::exception&) {
  }
}

void Journal::Emit(std::string line) {
  if (!named_) {
    held_.push_back(std::move(line));
    return;
  }
  if (!file_.is_open() || !file_) return;
  line += "\r\n";
  file_.write(line.data(), static_cast<std::streamsize>(line.size()));
  // A run that is killed keeps what it wrote up to a moment ago; a flush per
  // line would cost a write per exchange.
  const auto now = std::chrono::steady_clock::now();
  if (now - flushed_ >= kFlushInterval) Flush();
}

void Journal::Flush() {
  if (!file_.is_open()) return;
  file_.flush();
  flushed_ = std::chrono::steady_clock::now();
}

}  // namespace platform
