#include "brixolt/woocommerce/status_line.h"

namespace brixolt {

void StatusLine::Set(std::string_view text) {
  text_.assign(text);
  window_.ShowStatus(text_);
}

bool StatusLine::ShowsError() const { return text_.starts_with("ERROR"); }

void StatusLine::UseSmallType() {
  if (smallType_) return;
  smallType_ = true;
  window_.UseSmallStatusType();
}

}  // namespace brixolt
