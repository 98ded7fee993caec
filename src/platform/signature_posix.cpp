// Linux has no Windows trust store to judge an Authenticode signature by,
// and a check of our own would only pretend.
#include "platform/signature.h"

namespace platform {

bool CanCheckSignatures() { return false; }

SignatureCheck CheckSignature(const std::string&) {
  SignatureCheck check;
  check.result = SignatureCheck::Result::NotChecked;
  check.cause = "unter Linux gibt es keinen Windows-Zertifikatspeicher";
  return check;
}

}  // namespace platform
