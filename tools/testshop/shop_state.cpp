#include "testshop/shop_state.h"

namespace testshop {

Category* ShopState::FindCategory(long long id) {
  for (auto& category : categories) {
    if (category.id == id) return &category;
  }
  return nullptr;
}

Product* ShopState::FindProduct(long long id) {
  for (auto& product : products) {
    if (product.id == id) return &product;
  }
  return nullptr;
}

Json* ShopState::FindOrder(long long id) {
  for (auto& order : orders) {
    if (order.value("id", 0LL) == id) return &order;
  }
  return nullptr;
}

Page* ShopState::FindPage(long long id) {
  for (auto& page : pages) {
    if (page.id == id) return &page;
  }
  return nullptr;
}

MediaItem* ShopState::FindMedia(long long id) {
  for (auto& item : media) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

ShopState ShopState::Fresh(EpochSeconds now) {
  ShopState state;
  Category uncategorised;
  uncategorised.id = 15;
  uncategorised.name = "Unkategorisiert";
  uncategorised.slug = "unkategorisiert";
  state.categories.push_back(uncategorised);

  const auto page = [&](long long id, const std::string& title, const std::string& slug, const std::string& content,
                        const std::string& rendered) {
    Page p;
    p.id = id;
    p.created = p.modified = now;
    p.title = title;
    p.slug = slug;
    p.content = content;
    p.renderedContent = rendered;
    p.guid = "?page_id=" + std::to_string(id);
    return p;
  };
  Page example = page(2, "Beispiel-Seite", "beispiel-seite",
                      "<!-- wp:paragraph -->\n<p>Dies ist eine Beispiel-Seite.</p>\n<!-- /wp:paragraph -->",
                      "\n<p>Dies ist eine Beispiel-Seite.</p>\n");
  example.pingStatus = "open";
  state.pages.push_back(example);
  state.pages.push_back(page(5, "Shop", "shop", "", ""));
  state.pages.push_back(page(6, "Warenkorb", "warenkorb", "<!-- wp:shortcode -->[woocommerce_cart]<!-- /wp:shortcode -->",
                             "\n"));
  state.pages.push_back(page(7, "Kasse", "kasse", "[woocommerce_checkout]", "<div class=\"woocommerce\"></div>\n"));
  state.pages.push_back(
      page(8, "Mein Konto", "mein-konto", "[woocommerce_my_account]", "<div class=\"woocommerce\"></div>\n"));

  MediaItem placeholder;
  placeholder.id = 4;
  placeholder.created = placeholder.modified = now;
  placeholder.slug = placeholder.title = "woocommerce-placeholder";
  placeholder.file = "woocommerce-placeholder.png";
  placeholder.mimeType = "image/png";
  placeholder.width = 1200;
  placeholder.height = 1200;
  placeholder.fileSize = 102644;
  state.media.push_back(placeholder);
  return state;
}

}  // namespace testshop
