#include "brixolt/woocommerce/orders.h"

#include <stdexcept>

#include "brixolt/woocommerce/numbers.h"
#include "brixolt/woocommerce/response_check.h"
#include "platform/files.h"
#include "platform/text.h"

namespace brixolt {
namespace {

const platform::JsonValue kMissing;  // null: a member the order lacks

const platform::JsonValue& Member(const platform::JsonValue& object, const std::string& name) {
  const platform::JsonValue* value = object.Find(name);
  return value != nullptr ? *value : kMissing;
}

}  // namespace

void AddJsonWert(const std::string& key, const std::string& label, const platform::JsonValue& object,
                 std::vector<std::string>& buffer) {
  buffer.push_back(label + " " + platform::MemberTextOf(object, key));
}

void BestellungToText(const platform::JsonValue& order, std::vector<std::string>& buffer) {
  const platform::JsonValue& billing = Member(order, "billing");
  const platform::JsonValue& shipping = Member(order, "shipping");
  AddJsonWert("id", "Bestellung", order, buffer);
  AddJsonWert("customer_note", "Bemerkung", order, buffer);
  AddJsonWert("date_created", "Datum", order, buffer);
  AddJsonWert("date_created", "Zeit", order, buffer);
  AddJsonWert("first_name", "Vorname", billing, buffer);
  AddJsonWert("last_name", "Name", billing, buffer);
  AddJsonWert("address_1", "Strasse", billing, buffer);
  AddJsonWert("postcode", "PLZ", billing, buffer);
  AddJsonWert("city", "Ort", billing, buffer);
  AddJsonWert("email", "Email", billing, buffer);
  AddJsonWert("phone", "Telefon", billing, buffer);
  buffer.emplace_back("Fax ");
  AddJsonWert("first_name", "Lieferadresse", shipping, buffer);
  AddJsonWert("last_name", "Name", shipping, buffer);
  AddJsonWert("address_1", "Strasse", shipping, buffer);
  AddJsonWert("postcode", "PLZ", shipping, buffer);
  AddJsonWert("city", "Ort", shipping, buffer);
  buffer.emplace_back("Geb ");
  buffer.emplace_back("ARTIKELLISTE");
  const platform::JsonValue& items = Member(order, "line_items");
  for (const platform::JsonValue& item : items.elements()) {
    AddJsonWert("sku", "Artikelnummer", item, buffer);
    AddJsonWert("quantity", "Anzahl", item, buffer);
    AddJsonWert("total", "Preis", item, buffer);
    buffer.emplace_back("END_ARTIKEL");
  }
  buffer.emplace_back("END_ARTIKELLISTE");
  AddJsonWert("total", "Brutto", order, buffer);
  AddJsonWert("shipping_total", "Versandkosten", order, buffer);
  AddJsonWert("total", "GesamtBrutto", order, buffer);
  AddJsonWert("payment_method_title", "Zahlungsart", order, buffer);
  buffer.emplace_back("END_BESTELLUNG");
}

void BestellungenToText(std::vector<std::string>& buffer, const platform::JsonValue& reply, const std::string& path) {
  buffer.clear();
  buffer.emplace_back("***Woo-Version ab 3.0.1**2019*Bestellliste WP-Shop REST");
  for (const platform::JsonValue& order : platform::ExpectArray(reply, reply).elements()) {
    BestellungToText(platform::ExpectObject(order, reply), buffer);
  }
  buffer.emplace_back("ENDE ");
  platform::WriteFileAtomic(path, "\xEF\xBB\xBF" + platform::JoinLinesCrLf(buffer));
}

void WooGetBestellungen(ShopAccess& access, const TShopGes& ShopGes, std::vector<std::string>& buffer,
                        const std::string& path) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/orders");
  frame.AddParameter("status", "on-hold,pending,processing,cancelled");
  frame.SetMethod(Method::GET);
  const RestAnswer answer = frame.Execute();
  BestellungenToText(buffer, answer.Json(), path);
}

bool WooSetBestellungErledigt(ShopAccess& access, const TShopGes& ShopGes, int orderNumber) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/orders/" + std::to_string(orderNumber));
  frame.AddParameter("status", "completed");
  frame.SetMethod(Method::PUT);
  const RestAnswer answer = frame.Execute();
  std::string detail;
  return TestAntwort(answer.Json(), detail, access.LHinw);
}

int OrderNumberOfCommand(const std::string& command) {
  const std::string text = platform::Utf16Mid(command, 16, 100);
  if (const auto number = TryToInt(text)) return *number;
  throw std::runtime_error("'" + text + "' ist keine gültige Bestellnummer.");
}

}  // namespace brixolt
