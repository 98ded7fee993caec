#include "brixolt/woocommerce/status_line.h"

namespace brixolt {

void StatusLine::Set(std::string_view text) {
  text_.assign(text);
  window_.ShowStatus(text_);
}

void StatusLine::SetError(std::string_view text) {
  std::string line(kErrorMark);
  line.append(" ").append(text);
  Set(line);
}

bool StatusLine::ShowsError() const { return text_.starts_with(kErrorMark); }

void StatusLine::UseSmallType() {
  if (smallType_) return;
  smallType_ = true;
  window_.UseSmallStatusType();
}

}  // namespace brixolt
