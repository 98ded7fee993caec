// How a Brixolt job ends: what the outcome file then holds and which exit
// code the console gives (0 where the window would close by itself, 1 where
// it would stay open). Every path of the job ends in one of these; the
// outcome of a job that reaches the final block follows the status line
// (status_line.h: only SetError makes the status an error).
#pragma once

#include <string_view>

namespace brixolt {

// The lines of the outcome file.
inline constexpr std::string_view kOutcomeOk = "OK";
inline constexpr std::string_view kOutcomeError = "ERROR";
inline constexpr std::string_view kOutcomeCancelled = "ERROR abgebrochen";

enum class JobEnd {
  // The final block found no error on the status line: "OK" (GetBestellungen:
  // its order list, written before), the close timer runs. Exit 0.
  Completed,
  // The final block found an error on the status line: "ERROR". Exit 1.
  Failed,
  // A branch stopped before the final block; its error stays on the status
  // line, no outcome file is written. Exit 1.
  StoppedEarly,
  // "abbrechen" seen by TestAbbruch: "ERROR abgebrochen", the status line
  // shows "ERROR ABBRUCH" and the program ends at once. Exit 0.
  Cancelled,
  // "abbrechen" seen between two articles of the catalogue upload:
  // "ERROR abgebrochen", the window stays open. Exit 1.
  CancelledWindowStays,
  // Anything thrown (an unreadable job, a failed exchange, a ShopRefusal, no
  // outcome file named): its text in the error box, no outcome file. Exit 1.
  ErrorBox,
  // The argument is empty or lacks "-fn:=": nothing is read or written. Exit 1.
  NoJob,
};

constexpr int ExitCode(JobEnd end) { return end == JobEnd::Completed || end == JobEnd::Cancelled ? 0 : 1; }

}  // namespace brixolt
