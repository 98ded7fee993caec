// A signature's timestamp checked without WinVerifyTrust's help, for where
// that gives none (Wine).
#pragma once

#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <optional>

namespace platform {

struct Timestamp {
  bool present = false;          // the signature carries one
  std::optional<FILETIME> time;  // and it holds
};

// Wine's WinVerifyTrust verifies no timestamp: it takes the countersignature's
// time unchecked (without one, the file's date), and Wine 8 reads no RFC 3161
// token. So a timestamp Windows has not vouched for counts only when it holds
// here: the authority's signature over what it stamped, that this is the
// signer's signature, and the authority's chain as of the stamped time.
Timestamp OwnTimestamp(const CRYPT_PROVIDER_DATA& provider, const CMSG_SIGNER_INFO& signer);

}  // namespace platform
