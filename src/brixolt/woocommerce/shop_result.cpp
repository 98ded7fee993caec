#include "brixolt/woocommerce/shop_result.h"

#include "brixolt/woocommerce/response_check.h"
#include "brixolt/woocommerce/server_error.h"
#include "platform/text.h"

namespace brixolt {

bool IsErrorObject(const platform::JsonValue& answer) {
  if (!answer.IsObject()) return false;
  const platform::JsonValue* code = answer.Find("code");
  const platform::JsonValue* data = answer.Find("data");
  if (code == nullptr || !code->IsString() || data == nullptr || !data->IsObject()) return false;
  const platform::JsonValue* status = data->Find("status");
  if (status == nullptr || !status->IsNumber()) return false;
  try {
    return std::stod(std::string(status->text())) >= 400;
  } catch (const std::exception&) {
    return false;
  }
}

std::string RefusalText(const platform::JsonValue& answer) {
  const platform::JsonValue* code = answer.IsObject() ? answer.Find("code") : nullptr;
  const platform::JsonValue* message = answer.IsObject() ? answer.Find("message") : nullptr;
  if (code == nullptr || !code->IsString()) return ShopWords(platform::JsonText(answer));
  std::string words;
  const platform::JsonValue* data = answer.Find("data");
  const platform::JsonValue* params = data != nullptr && data->IsObject() ? data->Find("params") : nullptr;
  if (params != nullptr && params->IsObject()) {
    for (const platform::JsonMember& param : params->members()) {
      if (!param.value.IsString()) continue;
      if (!words.empty()) words += " ";
      words += param.value.text();
    }
  }
  if (words.empty() && message != nullptr && message->IsString()) words = message->text();
  words = ShopWords(words);
  return (words.empty() ? std::string(code->text()) : words + " (" + std::string(code->text()) + ")") +
         CredentialsHint(answer);
}

ShopResult ResultOfCheck(const AnswerCheck& check, const platform::JsonValue& answer, ShopResult::Verdict refused) {
  ShopResult result;
  if (check.refused) result = ShopResult::Refused(RefusalText(answer), refused);
  result.status = check.status;
  return result;
}

ShopResult ResultOf(const RestAnswer& answer) {
  if (answer.json && (answer.status >= 400 || IsErrorObject(*answer.json))) {
    return ShopResult::Refused(RefusalText(*answer.json));
  }
  if (answer.status >= 400) return ShopResult::Refused("HTTP-Status " + std::to_string(answer.status));
  return {};
}

}  // namespace brixolt
