// What the shop made of one request: the operation says, the branch shows
// it and decides how the job goes on.
#pragma once

#include <optional>
#include <string>

#include "brixolt/woocommerce/frame.h"
#include "brixolt/woocommerce/response_check.h"
#include "brixolt/woocommerce/status_line.h"
#include "platform/json.h"

namespace brixolt {

struct ShopResult {
  enum class Verdict { Accepted, Refused, RefusedForPicture };

  Verdict verdict = Verdict::Accepted;
  std::string refusal;  // the shop's own words, readable on one line; empty when accepted
  // The error status the response check asks for; it stands on the status
  // line whatever the verdict (an accepted answer may ask for one too).
  std::optional<ErrorStatus> status;

  bool Accepted() const { return verdict == Verdict::Accepted; }
  static ShopResult Refused(std::string why, Verdict verdict = Verdict::Refused) {
    return {verdict, std::move(why), std::nullopt};
  }
};

// The verdict of TestAntwort on an answer, with the shop's words when it
// refused.
ShopResult ResultOfCheck(const AnswerCheck& check, const platform::JsonValue& answer,
                         ShopResult::Verdict refused = ShopResult::Verdict::Refused);

// The shop's words for a refused request, on one line: the messages of the
// parameters it named (rest_invalid_param), else its message; its code in
// brackets, for support. An answer without them is quoted as it came.
std::string RefusalText(const platform::JsonValue& answer);

// {"code":"...","message":...,"data":{"status":4xx}}: how WordPress refuses.
bool IsErrorObject(const platform::JsonValue& answer);

// An answer whose content nobody reads (a deletion's): refused when its
// status is 400 or more or it is the shop's error object.
ShopResult ResultOf(const RestAnswer& answer);

}  // namespace brixolt
