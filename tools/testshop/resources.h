// The shop's items as it answers them, and as a seed describes them.
#pragma once

#include "testshop/rest.h"
#include "testshop/shop_state.h"

namespace testshop {

enum class View { Plain, Edit };  // the REST "view" and "edit" contexts

Json RenderOrder(const Json& order, const ShopContext& context);
Json CompleteOrder(const Json& seed, long long id, const ShopContext& context);

Json RenderCategory(const Category& category, const ShopContext& context, bool withLinks);
Category CategoryFromSeed(const Json& seed, ShopState& state);

Json RenderProduct(const Product& product, const ShopContext& context, View view, bool withLinks);
Product ProductFromSeed(const Json& seed, const ShopContext& context);

Json RenderPage(const Page& page, const ShopContext& context, View view, bool withLinks);
Page PageFromSeed(const Json& seed, const ShopContext& context);

Json RenderMedia(const MediaItem& item, const ShopContext& context, View view, bool withLinks);
MediaItem MediaFromSeed(const Json& seed, const ShopContext& context);

// Where an uploaded file is served.
std::string UploadUrl(const ShopContext& context, const std::string& file);

// Two decimals, as WooCommerce writes amounts ("52.80").
std::string Money(double amount);

// A local time text of a seed, or the fallback.
EpochSeconds SeedTime(const Json& seed, const char* member, const ShopContext& context, EpochSeconds fallback);

}  // namespace testshop
