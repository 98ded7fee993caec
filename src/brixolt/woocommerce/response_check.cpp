#include "brixolt/woocommerce/response_check.h"

#include <array>
#include <string_view>

#include "brixolt/messages.h"
#include "brixolt/woocommerce/shop_result.h"
#include "platform/text.h"

namespace brixolt {
namespace {

bool Contains(const std::string& s, std::string_view text) { return s.find(text) != std::string::npos; }

ErrorStatus Shown(const std::string& s, const platform::JsonValue& answer, bool smallType) {
  return {s + CredentialsHint(answer), smallType};
}

// 401: the shop took the request as nobody's; 403 would name a user without rights.
bool IsUnauthorized(const platform::JsonValue& answer) {
  const platform::JsonValue* data = answer.IsObject() ? answer.Find("data") : nullptr;
  const platform::JsonValue* status = data != nullptr && data->IsObject() ? data->Find("status") : nullptr;
  return status != nullptr && status->IsNumber() && status->text() == "401";
}

}  // namespace

std::string CredentialsHint(const platform::JsonValue& answer) {
  if (!IsErrorObject(answer) || !IsUnauthorized(answer)) return {};
  const std::string_view code = answer.Find("code")->text();
  if (!code.starts_with("rest_cannot_") && !code.starts_with("woocommerce_rest_cannot_")) return {};
  return std::string(messages::kCredentialsHint);
}

const platform::JsonValue& ExpectShopList(const platform::JsonValue& answer) {
  try {
    return platform::ExpectArray(answer, answer);
  } catch (const platform::JsonTypeError& error) {
    const std::string hint = CredentialsHint(answer);
    if (hint.empty()) throw;
    throw platform::JsonTypeError(error.what() + hint);
  }
}

AnswerCheck TestAntwort(const platform::JsonValue& answer) {
  static constexpr std::string_view kTermExists = "term_exists";
  static constexpr std::string_view kResourceId = "resource_id\":";
  static constexpr std::string_view kAcceptedObject = "{\"id\":";
  static constexpr std::string_view kInvalidProductId = "{\"woocommerce_rest_product_invalid_id\":";
  struct Known {
    std::string_view text;
    bool smallType;
  };
  static constexpr std::array<Known, 5> kKnownErrors{{
      {"rest_cannot_edit", true},
      {"woocommerce_product_image_upload_error", true},
      {"rest_invalid_json", true},
      {"rest_post_invalid_page_number", false},
      {"\"woocommerce_rest_cannot_view", true},
  }};

  AnswerCheck check;
  const std::string s = platform::JsonText(answer);
  check.detail = s;
  bool& result = check.refused;
  bool searchedTextFound = false;

  if (Contains(s, kTermExists)) {
    result = true;
    searchedTextFound = true;
    const std::size_t hit = s.find(kResourceId);
    // From the colon that ends "resource_id\":" (or from the 12th character).
    const std::size_t from = hit == std::string::npos ? 11 : platform::Utf16Length(s.substr(0, hit)) + 12;
    std::string piece = platform::Utf16Mid(s, from, 1000);
    piece = platform::ReplaceAll(piece, "}}", "");
    check.detail = platform::ReplaceAll(piece, ":", "");
  }
  for (const Known& known : kKnownErrors) {
    if (!Contains(s, known.text)) continue;
    result = true;
    searchedTextFound = true;
    check.status = Shown(s, answer, known.smallType);
  }
  if (Contains(s, kAcceptedObject)) {
    result = false;
    searchedTextFound = true;
  }
  if (Contains(s, kInvalidProductId)) {
    result = false;
    searchedTextFound = true;
    check.status = Shown(s, answer, true);
  }
  // Any other refusal of the shop (a wrong secret, an unknown id, a taken
  // sku...) must not pass as success.
  if (!searchedTextFound && IsErrorObject(answer)) {
    result = true;
    check.status = Shown(s, answer, true);
  }
  return check;
}

}  // namespace brixolt
