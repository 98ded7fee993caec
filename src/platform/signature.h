// Whether Windows trusts a file's Authenticode signature, and whose it is.
#pragma once

#include <string>

namespace platform {

struct SignatureCheck {
  enum class Result {
    Trusted,     // Windows accepts the signature and its chain
    Refused,     // unsigned, altered, an untrusted or expired chain...
    NotChecked,  // this system has no Windows trust store
  };
  Result result = Result::NotChecked;
  std::string signer;  // the signing certificate's name, when trusted
  std::string cause;   // why it is refused or not checked, in German
};

// False where there is no trust store and every check ends NotChecked.
bool CanCheckSignatures();
SignatureCheck CheckSignature(const std::string& file);

}  // namespace platform
