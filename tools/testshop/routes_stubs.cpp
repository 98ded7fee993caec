#include "testshop/resources.h"
#include "testshop/router.h"

namespace testshop {
void AddSettingRoutes(Router&) {}
void AddPageRoutes(Router&) {}
void AddMediaRoutes(Router&) {}
Json RenderPage(const Page& p, const ShopContext&, View, bool) { return Json{{"id", p.id}}; }
Page PageFromSeed(const Json& seed, const ShopContext&) { Page p; p.id = seed.value("id", 0LL); return p; }
Json RenderMedia(const MediaItem& m, const ShopContext&, View, bool) { return Json{{"id", m.id}}; }
MediaItem MediaFromSeed(const Json& seed, const ShopContext&) { MediaItem m; m.id = seed.value("id", 0LL); return m; }
std::string UploadUrl(const ShopContext& context, const std::string& file) { return context.site + "/wp-content/uploads/" + file; }
}  // namespace testshop
