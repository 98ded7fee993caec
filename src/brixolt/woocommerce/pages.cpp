#include "brixolt/woocommerce/pages.h"

#include <stdexcept>

#include "brixolt/messages.h"
#include "brixolt/woocommerce/convert.h"
#include "brixolt/woocommerce/numbers.h"
#include "brixolt/woocommerce/response_check.h"
#include "platform/text.h"

namespace brixolt {
namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string RequiredMemberText(const platform::JsonValue& page, std::string_view name) {
  const platform::JsonValue* value = page.Find(name);
  if (value == nullptr) {
    throw platform::JsonTypeError(
        platform::Fill(messages::kPageWithout, {name, platform::Utf16Left(platform::JsonText(page), 300)}));
  }
  return platform::MemberText(*value);
}

}  // namespace

std::string SeitenBody(std::string_view text) {
  return "{    \"content\":     {    \"raw\":\"" + JsonEscapeControls(QuoteToApos(text)) + "\"  }  }";
}

std::string FusszeilenBody(std::string_view text) {
  return "{ \"value\": \"" + JsonEscapeControls(QuoteToApos(text)) + "\"  }";
}

void JsonToSeite(const platform::JsonValue& page, TWPAllPages& WPAllPages, int row) {
  if (row == 0) row = WPAllPages.total + 1;
  if (row > WPAllPages.total) WPAllPages.total = row;
  if (WPAllPages.page.size() <= static_cast<std::size_t>(row)) WPAllPages.page.resize(static_cast<std::size_t>(row) + 1);
  TWPPage& target = WPAllPages.page[static_cast<std::size_t>(row)];
  target.deleted = false;
  target.id = RequiredMemberText(page, "id");
  target.slug = RequiredMemberText(page, "slug");
  target.title = RequiredMemberText(page, "title");
  target.txt = RequiredMemberText(page, "content");
}

void WooGetSeiten(ShopAccess& access, const TShopGes& ShopGes, TWPAllPages& WPAllPages) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/pages");
  frame.AddParameter("per_page", "100");
  frame.SetMethod(Method::GET);
  const RestAnswer answer = frame.Execute();
  WPAllPages.total = 0;
  const platform::JsonValue& list = platform::ExpectArray(answer.Json(), answer.Json());
  int row = 0;
  for (const platform::JsonValue& element : list.elements()) {
    ++row;
    JsonToSeite(platform::ExpectObject(element, answer.Json()), WPAllPages, row);
  }
}

bool SucheSeite(std::string_view fragment, const TWPAllPages& WPAllPages, int& id) {
  const std::string wanted = UpperAscii(fragment);
  for (int row = 1; row <= WPAllPages.total; ++row) {
    const TWPPage& page = WPAllPages.page[static_cast<std::size_t>(row)];
    if (UpperAscii(page.title).find(wanted) != std::string::npos) {
      id = ToInt(page.id, "Id der Seite");
      return true;
    }
  }
  return false;
}

ShopResult WooPutSeite(ShopAccess& access, const TShopGes& ShopGes, int id) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/pages/" + std::to_string(id));
  frame.AddBody(SeitenBody(ShopGes.Page), "application/json");
  frame.SetMethod(Method::PUT);
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& reply = platform::ExpectObject(answer.Json(), answer.Json());
  return ResultOfCheck(TestAntwort(reply), reply);
}

ShopResult WooPutMailFusszeile(ShopAccess& access, const TShopGes& ShopGes) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("settings/email/woocommerce_email_footer_text");
  frame.AddBody(FusszeilenBody(ShopGes.Page), "application/json");
  frame.SetMethod(Method::PUT);
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& reply = platform::ExpectObject(answer.Json(), answer.Json());
  return ResultOfCheck(TestAntwort(reply), reply);
}

}  // namespace brixolt
