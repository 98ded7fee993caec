// The status line LHinw: what the merchant sees, and beside it what the
// text is. Only SetError makes it an error, which the final block turns
// into the outcome "ERROR"; any later plain text clears it.
#pragma once

#include <string>
#include <string_view>

#include "brixolt/window.h"

namespace brixolt {

// An error status a shop's answer asks for: "ERROR " and the text, in the
// small regular type when `smallType`.
struct ErrorStatus {
  std::string text;
  bool smallType = false;
};

class StatusLine {
 public:
  explicit StatusLine(brixolt::Window& window) : window_(window) {}

  void Set(std::string_view text);
  // An error status: "ERROR", a blank and the text.
  void SetError(std::string_view text);
  void SetError(const ErrorStatus& status);
  // One picture failed ("Fehler bei : ..."); the run goes on.
  void SetItemFailed(std::string_view text);
  // "ERROR ABBRUCH": the program ends.
  void SetCancelled();
  const std::string& Text() const { return text_; }
  bool HasError() const { return kind_ == StatusKind::Error; }
  // Small regular type for long shop answers; stays for the rest of the run.
  void UseSmallType();
  bool SmallType() const { return smallType_; }

 private:
  void Show(std::string text, StatusKind kind);

  brixolt::Window& window_;
  std::string text_;
  StatusKind kind_ = StatusKind::Plain;
  bool smallType_ = false;
};

}  // namespace brixolt
