#include "testshop/auth.h"

#include "testshop/testshop.h"
#include "testshop/wp_text.h"

#include <openssl/evp.h>

#include <cctype>
#include <vector>

namespace testshop {
std::optional<std::string> DecodeBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
  const int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  std::size_t size = static_cast<std::size_t>(length);
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
  return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
}

namespace {

// Application passwords count only their letters and digits.
std::string PasswordLetters(const std::string& password) {
  std::string out;
  for (char c : password) {
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

}  // namespace

AuthOutcome Authenticate(const std::string& authorization, bool wcRoute, const Options& options) {
  AuthOutcome outcome;
  const std::string scheme = ToLowerAscii(authorization.substr(0, 6));
  if (scheme != "basic ") return outcome;
  const auto decoded = DecodeBase64(Trim(authorization.substr(6)));
  if (!decoded) return outcome;
  const std::size_t colon = decoded->find(':');
  if (colon == std::string::npos) return outcome;
  const std::string user = decoded->substr(0, colon);
  const std::string password = decoded->substr(colon + 1);
  if (user.empty() || password.empty()) return outcome;

  if (wcRoute && user == options.consumerKey) {
    if (password == options.consumerSecret) {
      outcome.authenticated = true;
    } else {
      outcome.refusal = RestError(401, "woocommerce_rest_authentication_error", "Consumer Secret ist ung\xC3\xBCltig.");
    }
    return outcome;
  }
  if (ToLowerAscii(user) == ToLowerAscii(options.wpUser)) {
    if (PasswordLetters(password) == PasswordLetters(options.applicationPassword)) {
      outcome.authenticated = true;
    } else {
      outcome.refusal =
          RestError(401, "incorrect_password", "The provided password is an invalid application password.");
    }
    return outcome;
  }
  // An unknown key on a WooCommerce route leaves the visitor anonymous; the
  // WordPress routes know only users.
  if (!wcRoute) {
    outcome.refusal = RestError(401, "invalid_username",
                                "<strong>Error:</strong> Unknown username. Check again or try your email address.");
  }
  return outcome;
}

}  // namespace testshop
