// TestAntwort: does the shop's answer refuse what was asked?
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "brixolt/woocommerce/status_line.h"
#include "platform/json.h"

namespace brixolt {

// A refusal the job cannot go on from (a create refused for another reason
// than an existing item); its message carries the shop's answer.
class ShopRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the response check makes of an answer: whether it is refused (a shop
// error, or an existing term); the detail, the answer's JSON text or for an
// existing term that term's id; and the error status the answer asks for
// ("ERROR " and the answer), to be shown whatever `refused` says.
struct AnswerCheck {
  bool refused = false;
  std::string detail;
  std::optional<ErrorStatus> status;
};

AnswerCheck TestAntwort(const platform::JsonValue& answer);

// Brixolt sends its credentials with every request. A 401 refusal for want
// of rights (woocommerce_rest_cannot_view, rest_cannot_edit ...) then means
// the shop did not get or not accept them: this German hint, with a leading
// blank, is added to the texts that show such an answer; empty for others.
std::string CredentialsHint(const platform::JsonValue& answer);

// The answer as the list it should be; a refusal in its place throws its
// text with CredentialsHint.
const platform::JsonValue& ExpectShopList(const platform::JsonValue& answer);

}  // namespace brixolt
