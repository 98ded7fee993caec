// The order of a list answer: by date (the default) or by id, newest or
// highest first unless `order` says "asc".
#pragma once

#include "testshop/rest.h"
#include "testshop/shop_state.h"
#include "testshop/testshop.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testshop {

struct ListOrder {
  bool byId = false;
  bool ascending = false;
};

// The rules plus `order` and `orderby` with the route's choices (only "id"
// sorts by id; every other choice sorts by date).
std::vector<ParamRule> WithListOrderRules(std::vector<ParamRule> rules, std::vector<std::string> orderbyChoices);
ListOrder ReadListOrder(const RestRequest& request);

// MySQL sorts only by date and returns items of the same second as it finds
// them. With Options::unstableDateOrder that order flips from one date-sorted
// list request to the next; otherwise the id decides, in the list's direction.
bool TiesAscending(const ListOrder& order, ShopContext& context);

template <typename Item>
void SortList(std::vector<const Item*>& items, const ListOrder& order, ShopContext& context) {
  if (order.byId) {
    std::sort(items.begin(), items.end(), [&](const Item* a, const Item* b) {
      return order.ascending ? a->id < b->id : a->id > b->id;
    });
    return;
  }
  const bool tiesAscending = TiesAscending(order, context);
  std::sort(items.begin(), items.end(), [&](const Item* a, const Item* b) {
    if (a->created != b->created) return order.ascending ? a->created < b->created : a->created > b->created;
    return tiesAscending ? a->id < b->id : a->id > b->id;
  });
}

}  // namespace testshop
