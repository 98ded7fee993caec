#include "testshop/resources.h"
#include "testshop/router.h"

namespace testshop {
void AddCategoryRoutes(Router&) {}
void AddProductRoutes(Router&) {}
void AddSettingRoutes(Router&) {}
void AddPageRoutes(Router&) {}
void AddMediaRoutes(Router&) {}
Json RenderCategory(const Category& c, const ShopContext&, bool) { return Json{{"id", c.id}}; }
Category CategoryFromSeed(const Json& seed, ShopState&) { Category c; c.id = seed.value("id", 0LL); c.name = seed.value("name", ""); return c; }
Json RenderProduct(const Product& p, const ShopContext&, View, bool) { return Json{{"id", p.id}}; }
Product ProductFromSeed(const Json& seed, const ShopContext&) { Product p; p.id = seed.value("id", 0LL); return p; }
Json RenderPage(const Page& p, const ShopContext&, View, bool) { return Json{{"id", p.id}}; }
Page PageFromSeed(const Json& seed, const ShopContext&) { Page p; p.id = seed.value("id", 0LL); return p; }
Json RenderMedia(const MediaItem& m, const ShopContext&, View, bool) { return Json{{"id", m.id}}; }
MediaItem MediaFromSeed(const Json& seed, const ShopContext&) { MediaItem m; m.id = seed.value("id", 0LL); return m; }
}  // namespace testshop
