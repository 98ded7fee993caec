// Basic authentication as WooCommerce and WordPress check it.
#pragma once

#include "testshop/rest.h"

#include <optional>
#include <string>

namespace testshop {

// Standard Base64 (RFC 4648) to bytes; nullopt when the text is not Base64.
std::optional<std::string> DecodeBase64(const std::string& text);

struct AuthOutcome {
  bool authenticated = false;            // false and no refusal: an anonymous visitor
  std::optional<RestResponse> refusal;   // credentials the shop rejects outright
};

// `authorization` is the Authorization header ("" when absent); `wcRoute`
// tells whether the request goes to a WooCommerce route.
AuthOutcome Authenticate(const std::string& authorization, bool wcRoute, const Options& options);

}  // namespace testshop
