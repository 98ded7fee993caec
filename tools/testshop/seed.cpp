#include "testshop/seed.h"

#include "testshop/resources.h"
#include "testshop/shop_state.h"
#include "testshop/testshop.h"

#include <algorithm>
#include <stdexcept>

namespace testshop {
namespace {

long long SeedId(const Json& item) {
  if (item.is_object() && item.contains("id") && item["id"].is_number_integer()) return item["id"].get<long long>();
  return 0;
}

const Json& Section(const Json& data, const char* name) {
  static const Json empty = Json::array();
  if (!data.contains(name)) return empty;
  if (!data[name].is_array()) throw std::runtime_error(std::string("Seed: \"") + name + "\" ist keine Liste");
  return data[name];
}

}  // namespace

EpochSeconds SeedTime(const Json& seed, const char* member, const ShopContext& context, EpochSeconds fallback) {
  if (!seed.is_object() || !seed.contains(member) || !seed[member].is_string()) return fallback;
  return ParseLocalTime(seed[member].get<std::string>(), context.options.utcOffsetMinutes).value_or(fallback);
}

void ApplySeed(const Json& data, ShopContext& context) {
  if (!data.is_object()) throw std::runtime_error("Seed: kein JSON-Objekt");
  ShopState& state = context.state;

  // Ids given in the seed are kept; the counters start above all of them.
  long long highestPost = 0, highestTerm = 0;
  for (const char* section : {"products", "orders", "pages", "media"}) {
    for (const auto& item : Section(data, section)) highestPost = std::max(highestPost, SeedId(item));
  }
  for (const auto& item : Section(data, "categories")) highestTerm = std::max(highestTerm, SeedId(item));
  const auto keep = [&](long long id) { highestPost = std::max(highestPost, id); };
  if (!data.contains("products")) for (const auto& p : state.products) keep(p.id);
  if (!data.contains("orders")) for (const auto& o : state.orders) keep(o.value("id", 0LL));
  if (!data.contains("pages")) for (const auto& p : state.pages) keep(p.id);
  if (!data.contains("media")) for (const auto& m : state.media) keep(m.id);
  if (!data.contains("categories")) for (const auto& c : state.categories) highestTerm = std::max(highestTerm, c.id);
  state.nextPostId = std::max(highestPost + 1, data.value("next_post_id", 0LL));
  state.nextTermId = std::max(highestTerm + 1, data.value("next_term_id", 0LL));

  if (data.contains("categories")) {
    state.categories.clear();
    for (const auto& item : Section(data, "categories")) state.categories.push_back(CategoryFromSeed(item, state));
    // WordPress always has its default category.
    const auto found = std::find_if(state.categories.begin(), state.categories.end(),
                                    [](const Category& c) { return c.slug == "unkategorisiert"; });
    if (found != state.categories.end()) {
      state.defaultCategoryId = found->id;
    } else {
      Category uncategorised;
      uncategorised.id = state.FindCategory(15) ? state.NewTermId() : 15;
      uncategorised.name = "Unkategorisiert";
      uncategorised.slug = "unkategorisiert";
      state.categories.push_back(uncategorised);
      state.defaultCategoryId = uncategorised.id;
    }
  }
  if (data.contains("media")) {
    state.media.clear();
    for (const auto& item : Section(data, "media")) {
      MediaItem media = MediaFromSeed(item, context);
      if (media.id == 0) media.id = state.NewPostId();
      state.media.push_back(std::move(media));
    }
  }
  if (data.contains("products")) {
    state.products.clear();
    for (const auto& item : Section(data, "products")) {
      Product product = ProductFromSeed(item, context);
      if (product.id == 0) product.id = state.NewPostId();
      state.products.push_back(std::move(product));
    }
  }
  if (data.contains("orders")) {
    state.orders.clear();
    for (const auto& item : Section(data, "orders")) {
      const long long id = SeedId(item) ? SeedId(item) : state.NewPostId();
      state.orders.push_back(CompleteOrder(item, id, context));
    }
    for (const auto& order : state.orders) {
      for (const auto& line : order["line_items"]) {
        state.nextOrderItemId = std::max(state.nextOrderItemId, line.value("id", 0LL) + 1);
      }
      for (const auto& line : order["shipping_lines"]) {
        state.nextOrderItemId = std::max(state.nextOrderItemId, line.value("id", 0LL) + 1);
      }
    }
  }
  if (data.contains("pages")) {
    state.pages.clear();
    for (const auto& item : Section(data, "pages")) {
      Page page = PageFromSeed(item, context);
      if (page.id == 0) page.id = state.NewPostId();
      if (page.guid.empty()) page.guid = "?page_id=" + std::to_string(page.id);
      state.pages.push_back(std::move(page));
    }
  }
  if (data.contains("email_footer")) {
    if (!data["email_footer"].is_string()) throw std::runtime_error("Seed: \"email_footer\" ist kein Text");
    state.emailFooter = data["email_footer"].get<std::string>();
  }
}

}  // namespace testshop
