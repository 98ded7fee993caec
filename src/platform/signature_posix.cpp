// Linux has no Windows trust store to judge an Authenticode signature by,
// and a check of our own would only pretend.
#include "platform/signature.h"

#include "platform/messages.h"

namespace platform {

bool CanCheckSignatures() { return false; }

SignatureCheck CheckSignature(const std::string&) {
  SignatureCheck check;
  check.result = SignatureCheck::Result::NotChecked;
  check.cause = messages::kNoTrustStore;
  return check;
}

}  // namespace platform
