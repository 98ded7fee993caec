#include "brixolt/woocommerce/orders.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "brixolt/messages.h"
#include "brixolt/woocommerce/numbers.h"
#include "brixolt/woocommerce/response_check.h"
#include "platform/text.h"

namespace brixolt {
namespace {

const platform::JsonValue kMissing{};  // null: a member the order lacks

constexpr const char* kHeader = "***Woo-Version ab 3.0.1**2019*Bestellliste WP-Shop REST";
constexpr const char* kEnd = "ENDE ";
constexpr int kPageSize = 100;
constexpr int kMaxOrders = 5000;
// Reads taken again because the open orders moved under the reader.
constexpr int kMaxRereads = 10;

const platform::JsonValue& Member(const platform::JsonValue& object, const std::string& name) {
  const platform::JsonValue* value = object.Find(name);
  return value != nullptr ? *value : kMissing;
}

std::optional<long long> WholeNumber(const std::string& text) {
  long long value = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || rest != text.data() + text.size()) return std::nullopt;
  return value;
}

// Ids are compared as numbers; one that is none sorts by its text.
bool HigherId(const std::string& a, const std::string& b) {
  const auto x = WholeNumber(a), y = WholeNumber(b);
  if (x && y) return *x > *y;
  return a > b;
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

std::size_t OrderList::Add(const platform::JsonValue& reply, std::vector<long long>* ids) {
  const auto& orders = ExpectShopList(reply).elements();
  std::vector<std::string> lines;
  for (const platform::JsonValue& element : orders) {
    const platform::JsonValue& order = platform::ExpectObject(element, reply);
    // Without a time stamp (null, say) an order sorts as the oldest.
    const platform::JsonValue* created = order.Find("date_created");
    Block block{created != nullptr && created->IsString() ? std::string(created->text()) : std::string(),
                platform::MemberTextOf(order, "id"), {}};
    // An order that changed state between two requests stays as first seen;
    // orders without an id cannot be told apart and all stay.
    if (ids != nullptr) {
      if (const auto number = WholeNumber(block.id)) ids->push_back(*number);
    }
    if (!block.id.empty() && !ids_.insert(block.id).second) continue;
    lines.clear();
    BestellungToText(order, lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) block.text += "\r\n";
      block.text += lines[i];
    }
    blocks_.push_back(std::move(block));
  }
  return orders.size();
}

std::vector<std::string> BestellungenToText(OrderList&& list) {
  auto& blocks = list.blocks_;
  std::stable_sort(blocks.begin(), blocks.end(), [](const OrderList::Block& a, const OrderList::Block& b) {
    if (a.created != b.created) return a.created > b.created;
    return HigherId(a.id, b.id);
  });
  std::vector<std::string> lines;
  lines.reserve(blocks.size() + 2);
  lines.emplace_back(kHeader);
  for (OrderList::Block& block : blocks) lines.push_back(std::move(block.text));
  lines.emplace_back(kEnd);
  return lines;
}

OrderList WooGetBestellungen(ShopAccess& access, const TShopGes& ShopGes) {
  OrderList list;
  // Every open order, newest id first. Orders that change state while the
  // list is read move the rest up or down, so each read starts at the last
  // order of the one before: when it holds that order or a higher one, the
  // lower ones it brings follow on without a gap. When it holds none, orders
  // above have left the list, and the read is taken again from further up,
  // at worst from the top.
  // (The shop's total is no help: it stays the same when one order leaves
  // and another arrives, and an HPOS shop gives 0 past the end.)
  RestFrame open(access, ShopGes);
  open.SetResource("/orders");
  open.SetMethod(Method::GET);
  open.AddParameter("status", "on-hold,pending,processing");
  open.AddParameter("per_page", std::to_string(kPageSize));
  open.AddParameter("offset", "0");
  open.AddParameter("orderby", "id");
  open.AddParameter("order", "desc");
  std::optional<long long> lowest;  // the lowest id read without a gap above it
  int rereads = 0;
  for (int offset = 0;;) {
    open.SetParameter("offset", std::to_string(offset), ParamKind::GetOrPost);
    std::vector<long long> ids;
    // Each read's tree goes once its orders are list text.
    const std::size_t count = list.Add(open.Execute().Json(), &ids);
    // A read from the top joins whatever left the list meanwhile.
    const bool joins = offset == 0 || (lowest && std::any_of(ids.begin(), ids.end(), [&](long long id) {
                                         return id >= *lowest;
                                       }));
    if (!joins) {
      if (++rereads > kMaxRereads) {
        throw std::runtime_error(std::string(messages::kOrdersKeptChanging));
      }
      offset = std::max(0, offset - (kPageSize - 1));
      continue;
    }
    if (!ids.empty()) lowest = std::min(lowest.value_or(ids.front()), *std::min_element(ids.begin(), ids.end()));
    if (offset + static_cast<long long>(count) > kMaxOrders) {
      throw std::runtime_error(platform::Fill(messages::kTooManyOrders, {std::to_string(kMaxOrders)}));
    }
    if (count < static_cast<std::size_t>(kPageSize)) break;
    offset += kPageSize - 1;
  }
  // Cancelled orders never leave the shop. The ten it changed last tell
  // Korvanel of every recent cancellation, an old order's included.
  RestFrame cancelled(access, ShopGes);
  cancelled.SetResource("/orders");
  cancelled.SetMethod(Method::GET);
  cancelled.AddParameter("status", "cancelled");
  cancelled.AddParameter("orderby", "modified");
  cancelled.AddParameter("order", "desc");
  list.Add(cancelled.Execute().Json());
  return list;
}

ShopResult WooSetBestellungErledigt(ShopAccess& access, const TShopGes& ShopGes, int orderNumber) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/orders/" + std::to_string(orderNumber));
  frame.AddParameter("status", "completed");
  frame.SetMethod(Method::PUT);
  const RestAnswer answer = frame.Execute();
  return ResultOfCheck(TestAntwort(answer.Json()), answer.Json());
}

int OrderNumberOfCommand(const std::string& command) {
  const std::string text = platform::Utf16Mid(command, 16, 100);
  if (const auto number = TryToInt(text)) return *number;
  throw std::runtime_error(platform::Fill(messages::kNotAnOrderNumber, {text}));
}

}  // namespace brixolt
