#include "brixolt/woocommerce/status_line.h"

namespace brixolt {

void StatusLine::Show(std::string text, StatusKind kind) {
  text_ = std::move(text);
  kind_ = kind;
  window_.ShowStatus(text_, kind_);
}

void StatusLine::Set(std::string_view text) { Show(std::string(text), StatusKind::Plain); }

void StatusLine::SetError(std::string_view text) { Show("ERROR " + std::string(text), StatusKind::Error); }

void StatusLine::SetError(const ErrorStatus& status) {
  SetError(status.text);
  if (status.smallType) UseSmallType();
}

void StatusLine::SetItemFailed(std::string_view text) { Show(std::string(text), StatusKind::ItemFailed); }

void StatusLine::SetCancelled() { Show("ERROR ABBRUCH", StatusKind::Cancelled); }

void StatusLine::UseSmallType() {
  if (smallType_) return;
  smallType_ = true;
  window_.UseSmallStatusType();
}

}  // namespace brixolt
