// The status line LHinw: what the merchant sees and, at the end of a job,
// whether it failed. Shop operations write their error texts through it.
#pragma once

#include <string>
#include <string_view>

#include "brixolt/window.h"

namespace brixolt {

// A status text that begins with this is an error: the final block then
// writes "ERROR" instead of "OK".
inline constexpr std::string_view kErrorMark = "ERROR";

class StatusLine {
 public:
  explicit StatusLine(brixolt::Window& window) : window_(window) {}

  void Set(std::string_view text);
  // An error status: the mark, a blank and the text.
  void SetError(std::string_view text);
  const std::string& Text() const { return text_; }
  bool ShowsError() const;  // begins with the mark
  // Small regular type for long shop answers; stays for the rest of the run.
  void UseSmallType();
  bool SmallType() const { return smallType_; }
  // The main window behind the status line, for operations that let
  // pending messages run between items.
  brixolt::Window& window() { return window_; }

 private:
  brixolt::Window& window_;
  std::string text_;
  bool smallType_ = false;
};

}  // namespace brixolt
