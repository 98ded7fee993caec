// /wc/v3/products: list, read, create, update (with pictures fetched from
// their addresses), delete.
#include "testshop/image_fetch.h"
#include "testshop/list_order.h"
#include "testshop/media_store.h"
#include "testshop/resources.h"
#include "testshop/router.h"
#include "testshop/testshop.h"
#include "testshop/wp_text.h"

#include <algorithm>
#include <cstdio>

namespace testshop {
namespace {

// Serves the WooCommerce-style product endpoints over the in-memory shop state: listing, reading,
// creating, updating, trashing or deleting products, and turning them into JSON. Create and update
// both run through SaveProduct. It checks nested members, builds a working copy with ApplyFields,
// fetches pictures given by address, attaches them with ApplyImages, settles a unique slug and
// only then stores the copy, so a failure leaves the stored product as it was. Network fetching
// runs with context.lock released, so the caller must hold that lock, and SaveProduct rebuilds its
// copy afterwards from the state as it then stands. Prices, sale state and price HTML are derived
// from the stored strings each time a product is rendered.
RestResponse InvalidProduct(int status) {
  return RestError(status, "woocommerce_rest_product_invalid_id", "Ung\xC3\xBCltige ID.");
}

// Used both for fetches that failed and for files that CheckUpload rejects; both answer 400.
RestResponse ImageError(const std::string& message) {
  return RestError(400, "woocommerce_product_image_upload_error", message);
}

// The product itself is excluded so that an update can keep its own slug; trashed products still
// count as holders.
bool SameProductSlug(const ShopState& state, const std::string& slug, long long self) {
  return std::any_of(state.products.begin(), state.products.end(),
                     [&](const Product& p) { return p.slug == slug && p.id != self; });
}

// Appends -2, -3 and so on until a candidate is free: with shirt and shirt-2 taken, shirt gives
// shirt-3.
std::string UniqueProductSlug(const ShopState& state, const std::string& slug, long long self) {
  if (!SameProductSlug(state, slug, self)) return slug;
  for (int number = 2;; ++number) {
    const std::string candidate = slug + "-" + std::to_string(number);
    if (!SameProductSlug(state, candidate, self)) return candidate;
  }
}

// Unlike slugs, trashed products do not hold their SKU, so a trashed product's SKU can be given to
// another product.
const Product* SkuOwner(const ShopState& state, const std::string& sku, long long self) {
  for (const auto& p : state.products) {
    if (p.sku == sku && p.id != self && p.status != "trash") return &p;
  }
  return nullptr;
}

// True only when strtod consumes the whole text: 12.5 passes, while 12abc and the empty string
// fail.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// On sale needs two numeric prices with the sale price strictly lower, inside the optional window,
// whose ends both count as inside. Regular 10 with sale 10 is not on sale; regular 10 with sale 8
// and saleFrom equal to now is.
bool OnSale(const Product& p, EpochSeconds now) {
  if (p.salePrice.empty() || !IsNumber(p.salePrice) || !IsNumber(p.regularPrice)) return false;
  if (!(std::stod(p.regularPrice) > std::stod(p.salePrice))) return false;
  if (p.saleFrom && *p.saleFrom > now) return false;
  if (p.saleTo && *p.saleTo < now) return false;
  return true;
}

// wc_price(): "&euro;" before the amount, decimal comma, thousands dot.
std::string PriceTag(const std::string& amount) {
  // Text that is not a number is priced as 0.
  std::string number = Money(IsNumber(amount) ? std::stod(amount) : 0);
  const std::size_t dot = number.find('.');
  std::string whole = number.substr(0, dot);
  // The sign is taken off before grouping; otherwise -123 would get a dot after the minus sign and
  // read -.123.
  const bool negative = !whole.empty() && whole[0] == '-';
  if (negative) whole.erase(0, 1);
  // A dot goes in every three digits from the right: 1234567 gets dots at positions 4 and then 1
  // and becomes 1.234.567.
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ".");
  // The decimal part follows a comma, and a minus sign goes before the currency symbol.
  return std::string("<span class=\"woocommerce-Price-amount amount\"><bdi>") + (negative ? "-" : "") +
         "<span class=\"woocommerce-Price-currencySymbol\">&euro;</span>" + whole + "," + number.substr(dot + 1) +
         "</bdi></span>";
}

// One requested picture: an attachment by id, or an address to fetch.
struct ImageWish {
  // A nonzero id means an existing attachment, and then src is not fetched.
  long long id = 0;
  // The address to fetch when id is 0.
  std::string src;
  // FetchWishes fills this with the bytes or with an error text.
  FetchedFile fetched;
};

// Entries that are not objects, or that have neither an id nor a string src, are dropped. An id
// that IntegerValue cannot read counts as 0.
std::vector<ImageWish> ImageWishes(const RestRequest& request) {
  std::vector<ImageWish> wishes;
  if (const Json* images = request.Param("images"); images && images->is_array()) {
    for (const auto& image : *images) {
      if (!image.is_object()) continue;
      ImageWish wish;
      if (image.contains("id")) wish.id = IntegerValue(image["id"]).value_or(0);
      if (image.contains("src") && image["src"].is_string()) wish.src = image["src"].get<std::string>();
      if (wish.id != 0 || !wish.src.empty()) wishes.push_back(wish);
    }
  }
  return wishes;
}

// Nested members the declared rules do not reach.
std::optional<RestResponse> CheckNested(const RestRequest& request) {
  // Builds the same error shape as a failed declared rule: the top-level member names the
  // parameter, and the message names the nested path.
  const auto invalid = [](const std::string& param, const std::string& message) {
    return RestError(400, "rest_invalid_param", "Ung\xC3\xBCltige(r) Parameter: " + param,
                     Json{{"status", 400},
                          {"params", Json{{param, message}}},
                          {"details", Json{{param, Json{{"code", "rest_invalid_type"},
                                                         {"message", message},
                                                         {"data", Json{{"param", param}}}}}}}});
  };
  // Only the first problem is reported, and dimensions are checked before categories. ApplyFields
  // relies on this check when it reads the dimension members as strings.
  if (const Json* dimensions = request.Param("dimensions"); dimensions && dimensions->is_object()) {
    for (const char* member : {"length", "width", "height"}) {
      if (dimensions->contains(member) && !(*dimensions)[member].is_string()) {
        const std::string param = std::string("dimensions[") + member + "]";
        return invalid("dimensions", param + " ist nicht vom Typ string.");
      }
    }
  }
  if (const Json* categories = request.Param("categories"); categories && categories->is_array()) {
    for (std::size_t i = 0; i < categories->size(); ++i) {
      const Json& item = (*categories)[i];
      const std::string param = "categories[" + std::to_string(i) + "]";
      if (!item.is_object()) return invalid("categories", param + " ist nicht vom Typ object.");
      // A category without an id passes here; ApplyFields then treats it as id 0, which it keeps
      // only if FindCategory finds that id.
      if (item.contains("id") && !IntegerValue(item["id"])) {
        return invalid("categories", param + "[id] ist nicht vom Typ integer.");
      }
    }
  }
  return std::nullopt;
}

// Takes the request's members into the product, in WooCommerce's order.
std::optional<RestResponse> ApplyFields(Product& p, const RestRequest& request, ShopContext& context,
                                        std::optional<std::string>& slugWish) {
  ShopState& state = context.state;
  // WordPress drops single backslashes and makes bare ampersands entities;
  // a title also loses the blanks at its ends.
  if (request.Param("name")) p.name = NormalizeEntities(Trim(StripSlashes(request.Text("name"))));
  if (request.Param("description")) p.description = NormalizeEntities(StripSlashes(request.Text("description")));
  if (request.Param("short_description")) {
    p.shortDescription = NormalizeEntities(StripSlashes(request.Text("short_description")));
  }
  if (request.Param("status")) p.status = request.Text("status");
  // The slug is only remembered here; SaveProduct makes it unique once the product id is known.
  if (request.Param("slug")) slugWish = request.Text("slug");
  if (request.Param("catalog_visibility")) p.catalogVisibility = request.Text("catalog_visibility");
  if (request.Param("featured")) p.featured = request.Flag("featured");
  if (request.Param("sku")) {
    const std::string sku = SanitizeTextField(request.Text("sku"));
    // An SKU that sanitizes to empty clears the SKU without any duplicate check.
    if (!sku.empty()) {
      if (const Product* owner = SkuOwner(state, sku, p.id)) {
        std::string unique;
        // Finds the first free numbered variant to suggest: if A is taken and A-1 is free,
        // unique_sku is A-1, and resource_id names the product holding A.
        for (int number = 1;; ++number) {
          unique = sku + "-" + std::to_string(number);
          if (!SkuOwner(state, unique, p.id)) break;
        }
        // Returning here leaves later members unapplied, but only on the working copy that
        // SaveProduct has not stored.
        return RestError(400, "product_invalid_sku", "Ung\xC3\xBCltige oder doppelte Artikelnummer.",
                         Json{{"status", 400}, {"resource_id", owner->id}, {"unique_sku", unique}});
      }
    }
    p.sku = sku;
  }
  if (request.Param("regular_price")) p.regularPrice = FormatDecimal(request.Text("regular_price"));
  if (request.Param("sale_price")) p.salePrice = FormatDecimal(request.Text("sale_price"));
  const auto date = [&](const char* member) -> std::optional<EpochSeconds> {
    const std::string text = request.Text(member);
    if (text.empty()) return std::nullopt;
    return ParseLocalTime(text, context.options.utcOffsetMinutes);
  };
  // An empty date string clears the sale bound; a non-empty one is read as local time using the
  // site's UTC offset.
  if (request.Param("date_on_sale_from")) p.saleFrom = date("date_on_sale_from");
  if (request.Param("date_on_sale_to")) p.saleTo = date("date_on_sale_to");
  if (request.Param("manage_stock")) p.manageStock = request.Flag("manage_stock");
  if (const Json* quantity = request.Param("stock_quantity")) p.stockQuantity = IntegerValue(*quantity).value_or(0);
  // This runs after stock_quantity, so a quantity is dropped whenever stock is not managed,
  // whether manage_stock came in this request or was already stored.
  if (!p.manageStock) p.stockQuantity = nullptr;
  if (request.Param("stock_status")) p.stockStatus = request.Text("stock_status");
  if (request.Param("weight")) p.weight = FormatDecimal(request.Text("weight"));
  if (const Json* dimensions = request.Param("dimensions"); dimensions && dimensions->is_object()) {
    // get<std::string>() depends on CheckNested having already refused non-string members.
    if (dimensions->contains("length")) p.length = FormatDecimal((*dimensions)["length"].get<std::string>());
    if (dimensions->contains("width")) p.width = FormatDecimal((*dimensions)["width"].get<std::string>());
    if (dimensions->contains("height")) p.height = FormatDecimal((*dimensions)["height"].get<std::string>());
  }
  if (const Json* categories = request.Param("categories"); categories && categories->is_array()) {
    // The array replaces the list. Ids that FindCategory does not know are dropped, so a list
    // holding only unknown ids leaves no category, while an empty array gives the default
    // category.
    p.categoryIds.clear();
    for (const auto& item : *categories) {
      const long long id = item.contains("id") ? IntegerValue(item["id"]).value_or(0) : 0;
      if (state.FindCategory(id)) p.categoryIds.push_back(id);
    }
    if (categories->empty()) p.categoryIds.push_back(state.defaultCategoryId);
  }
  if (const Json* order = request.Param("menu_order")) p.menuOrder = IntegerValue(*order).value_or(0);
  return std::nullopt;
}

// Sets the pictures from the fetched files; nothing of the product is kept on failure.
std::optional<RestResponse> ApplyImages(Product& p, std::vector<ImageWish>& wishes, ShopContext& context) {
  // The full list is built before p.images is touched, so a failing wish leaves the product's
  // pictures unchanged.
  std::vector<ProductImage> images;
  for (auto& wish : wishes) {
    long long id = wish.id;
    if (id == 0) {
      // A fetch error is reported before the file is inspected, and the message names the address.
      if (!wish.fetched.error.empty()) {
        return ImageError("Fehler beim Abrufen des externen Bildes " + wish.src + ". Fehler: " + wish.fetched.error);
      }
      // The file name is the part after the last slash, with any query removed:
      // .../img/shoe.jpg?v=2 gives shoe.jpg.
      std::string name = wish.src.substr(0, wish.src.find('?'));
      name = name.substr(name.rfind('/') + 1);
      const CheckedUpload upload = CheckUpload(name, wish.fetched.bytes, true);
      if (!upload.error.empty()) return ImageError("Ung\xC3\xBCltiges Bild: " + upload.error);
      // The stored upload gets p.id as its parent, which SaveProduct has set before calling this.
      id = StoreUpload(context, upload, std::move(wish.fetched.bytes), p.id, Title::WithExtension);
    }
    const MediaItem* item = context.state.FindMedia(id);
    // Unknown ids and attachments that are not images are both refused; the prefix test for image/
    // matches image/png, image/jpeg and the like.
    if (item == nullptr || item->mimeType.rfind("image/", 0) != 0) {
      return RestError(400, "woocommerce_product_invalid_image_id",
                       "#" + std::to_string(id) + " ist eine ung\xC3\xBCltige Bild-ID.");
    }
    images.push_back({id});
  }
  p.images = images;
  return std::nullopt;
}

// The shop's own uploads are read from memory; nothing when the address is
// not below the shop's uploads.
std::optional<FetchedFile> OwnUpload(const std::string& src, const ShopContext& context) {
  const std::string uploads = context.site + "/wp-content/uploads/";
  // Only addresses that start with the site's uploads path count as the shop's own; for any other
  // address the caller fetches over the network.
  if (src.rfind(uploads, 0) != 0) return std::nullopt;
  // The part between the uploads prefix and any query is URL-decoded. Without a query, find
  // returns npos and substr takes the rest of the address.
  const std::string file = UrlDecode(src.substr(uploads.size(), src.find('?') - uploads.size()), false);
  FetchedFile fetched;
  for (const auto& item : context.state.media) {
    // Items without stored bytes are passed over, so a match that has no bytes ends as Not Found.
    if (HoldsFile(item, file) && !item.bytes.empty()) {
      fetched.bytes = item.bytes;
      return fetched;
    }
  }
  fetched.error = "Not Found";
  return fetched;
}

// The caller must hold context.lock. It is released around network fetches and taken again before
// returning, so anything read from the state before this call may be out of date afterwards.
void FetchWishes(std::vector<ImageWish>& wishes, ShopContext& context) {
  bool remote = false;
  for (auto& wish : wishes) {
    if (wish.id != 0) continue;
    if (auto own = OwnUpload(wish.src, context)) {
      wish.fetched = std::move(*own);
      // A missing own upload ends the work here, before any network fetch; ApplyImages reports the
      // error.
      if (!wish.fetched.error.empty()) return;
    } else {
      remote = true;
    }
  }
  // When every address is an own upload, the lock is never released.
  if (!remote) return;
  // The network is slow; others may use the shop meanwhile.
  context.lock.unlock();
  for (auto& wish : wishes) {
    // Own uploads already have bytes and are skipped. The first failing fetch ends the loop and
    // leaves later wishes unfetched.
    if (wish.id == 0 && wish.fetched.bytes.empty()) {
      wish.fetched = FetchFile(wish.src, context.options.imageFetchTimeout);
      if (!wish.fetched.error.empty()) break;
    }
  }
  context.lock.lock();
}

RestResponse Answer(int status, const Product& product, ShopContext& context, View view) {
  RestResponse response;
  response.status = status;
  response.body = RenderProduct(product, context, view, true);
  return response;
}

// Create and update share everything but the start.
RestResponse SaveProduct(const RestRequest& request, ShopContext& context, std::optional<long long> existing) {
  // Nested members are checked before existence and authentication, so a malformed request gets
  // 400 even for an unknown id.
  if (auto problem = CheckNested(request)) return *problem;
  // The product is looked up again on each call because the products vector may change while
  // FetchWishes has the lock released, which would leave an earlier pointer dangling.
  const auto current = [&]() -> Product* { return existing ? context.state.FindProduct(*existing) : nullptr; };
  if (existing && current() && !request.authenticated) return WcCannot(WcAction::Edit);
  // An unknown id on update answers 400, while read and delete answer 404.
  if (existing && !current()) return InvalidProduct(400);
  if (!existing && !request.authenticated) return WcCannot(WcAction::Create);

  // Builds the working copy, either a copy of the stored product on update or the defaults (name
  // Produkt and the default category) on create, then applies the request to it.
  const auto prepare = [&](Product& product, std::optional<std::string>& slugWish) {
    if (existing) {
      product = *current();
    } else {
      product.name = "Produkt";
      product.categoryIds = {context.state.defaultCategoryId};
    }
    return ApplyFields(product, request, context, slugWish);
  };
  Product product;
  std::optional<std::string> slugWish;
  // This first preparation refuses field errors, such as a duplicate SKU, before any slow fetch
  // starts.
  if (auto problem = prepare(product, slugWish)) return *problem;
  std::vector<ImageWish> wishes = ImageWishes(request);
  const bool fetching = std::any_of(wishes.begin(), wishes.end(), [](const ImageWish& w) { return w.id == 0; });
  if (fetching) {
    FetchWishes(wishes, context);
    // The shop may have changed while the lock was free.
    if (existing && !current()) return InvalidProduct(400);
    // The copy is rebuilt from scratch against the current state, so the SKU check and the copy of
    // the stored product take in changes made during the fetch.
    product = Product();
    slugWish.reset();
    if (auto problem = prepare(product, slugWish)) return *problem;
  }
  // The id is drawn only after the field checks and fetches, so a create that fails before this
  // point uses no id; ApplyImages needs it as the parent of stored uploads.
  if (!existing) product.id = context.state.NewPostId();
  // Sending images, even as an empty array, replaces the picture list; leaving the member out
  // keeps the pictures.
  if (request.Param("images")) {
    if (auto problem = ApplyImages(product, wishes, context)) return *problem;
  }
  // A slug is settled on create, or when the request sent one; an empty wished slug falls back to
  // the name. If the sanitized name is taken by another product, the first free numbered suffix
  // from -2 on is added.
  if (!existing || slugWish) {
    const std::string wished = slugWish ? *slugWish : "";
    product.slug = UniqueProductSlug(context.state, SanitizeTitle(wished.empty() ? product.name : wished), product.id);
  }
  product.modified = context.now;
  if (!existing) {
    product.created = context.now;
    // The new product is stored only now, after every check has passed.
    context.state.products.push_back(product);
    RestResponse response = Answer(201, product, context, View::Edit);
    // The Location header points at the new product's own address.
    response.headers.emplace_back("Location", context.WcUrl("/products/" + std::to_string(product.id)));
    return response;
  }
  *current() = product;
  // The line above overwrites the stored product in place through a fresh lookup.
  return Answer(200, product, context, View::Edit);
}

RestResponse CreateProduct(const RestRequest& request, ShopContext& context) {
  return SaveProduct(request, context, std::nullopt);
}

RestResponse UpdateProduct(const RestRequest& request, ShopContext& context) {
  // parts[0] holds the digits captured by the route.
  return SaveProduct(request, context, std::stoll(request.parts[0]));
}

// "edit" gives the values as stored, "view" (the default) as shown.
ParamRule ContextRule() {
  ParamRule context = Rule("context", ParamRule::Type::String);
  context.choices = {"view", "edit"};
  return context;
}

// Anything but edit, including no context at all, gives the plain view.
View ViewOf(const RestRequest& request) { return request.Text("context") == "edit" ? View::Edit : View::Plain; }

RestResponse GetProduct(const RestRequest& request, ShopContext& context) {
  const Product* product = context.state.FindProduct(std::stoll(request.parts[0]));
  // Authentication is checked only for existing products, so an unknown id gives 404 to anyone.
  if (product && !request.authenticated) return WcCannot(WcAction::View);
  if (!product) return InvalidProduct(404);
  return Answer(200, *product, context, ViewOf(request));
}

RestResponse DeleteProduct(const RestRequest& request, ShopContext& context) {
  const long long id = std::stoll(request.parts[0]);
  Product* product = context.state.FindProduct(id);
  if (product && !request.authenticated) return WcCannot(WcAction::Delete);
  if (!product) return InvalidProduct(404);
  // force deletes the product outright; without it the product only moves to the trash.
  if (request.Flag("force")) {
    // The answer is rendered before erasing, because product points into the vector that erase
    // shifts.
    RestResponse response = Answer(200, *product, context, View::Edit);
    auto& products = context.state.products;
    products.erase(std::remove_if(products.begin(), products.end(), [&](const Product& p) { return p.id == id; }),
                   products.end());
    return response;
  }
  // A second trash request for the same product answers 410.
  if (product->status == "trash") {
    return RestError(410, "woocommerce_rest_already_trashed", "Das Produkt wurde bereits gel\xC3\xB6scht.");
  }
  product->status = "trash";
  product->modified = context.now;
  return Answer(200, *product, context, View::Edit);
}

RestResponse ListProducts(const RestRequest& request, ShopContext& context) {
  if (!request.authenticated) return WcCannot(WcAction::List);
  const Paging paging = ReadPaging(request, 10);
  const std::string sku = request.Text("sku");
  // Without a status, every product except trashed ones is listed; an explicit status, trash
  // included, must match exactly.
  const std::string status = request.Param("status") ? request.Text("status") : "any";
  std::vector<const Product*> chosen;
  for (const auto& product : context.state.products) {
    if (status == "any" ? product.status == "trash" : product.status != status) continue;
    if (!sku.empty() && product.sku != sku) continue;
    chosen.push_back(&product);
  }
  // The order comes from the request's ordering members through SortList.
  SortList(chosen, ReadListOrder(request), context);
  RestResponse response;
  response.body = Json::array();
  // Unlike the page list, a page number past the end is not refused; it gives an empty array.
  const auto first = static_cast<std::size_t>((paging.page - 1) * paging.perPage);
  for (std::size_t i = first; i < chosen.size() && i < first + static_cast<std::size_t>(paging.perPage); ++i) {
    response.body.push_back(RenderProduct(*chosen[i], context, ViewOf(request), true));
  }
  // The totals count all matching products, across every page.
  AddTotals(response, chosen.size(), paging.perPage);
  return response;
}

// The sale dates and stock_quantity also accept null, unlike the other members.
std::vector<ParamRule> WriteRules() {
  const auto choice = [](const char* name, std::vector<std::string> choices) {
    ParamRule rule = Rule(name, ParamRule::Type::String);
    rule.choices = std::move(choices);
    return rule;
  };
  ParamRule from = Rule("date_on_sale_from", ParamRule::Type::String);
  from.nullable = true;
  ParamRule to = Rule("date_on_sale_to", ParamRule::Type::String);
  to.nullable = true;
  ParamRule quantity = Rule("stock_quantity", ParamRule::Type::Integer);
  quantity.nullable = true;
  return {Rule("name", ParamRule::Type::String),
          Rule("slug", ParamRule::Type::String),
          choice("type", {"simple", "grouped", "external", "variable"}),
          choice("status", {"draft", "pending", "private", "publish", "future"}),
          Rule("featured", ParamRule::Type::Boolean),
          choice("catalog_visibility", {"visible", "catalog", "search", "hidden"}),
          Rule("description", ParamRule::Type::String),
          Rule("short_description", ParamRule::Type::String),
          Rule("sku", ParamRule::Type::String),
          Rule("regular_price", ParamRule::Type::String),
          Rule("sale_price", ParamRule::Type::String),
          from,
          to,
          Rule("manage_stock", ParamRule::Type::Boolean),
          quantity,
          choice("stock_status", {"instock", "outofstock", "onbackorder"}),
          Rule("weight", ParamRule::Type::String),
          Rule("dimensions", ParamRule::Type::Object),
          Rule("categories", ParamRule::Type::Array),
          Rule("images", ParamRule::Type::Array),
          Rule("menu_order", ParamRule::Type::Integer)};
}

std::vector<ParamRule> ListRules() {
  // Adds the accepted ordering values to the paging rules, then an exact SKU filter and the view
  // context.
  auto rules = WithListOrderRules(PagingRules(), {"date", "modified", "id", "include", "title", "slug", "price",
                                                  "popularity", "rating", "menu_order"});
  rules.push_back(Rule("sku", ParamRule::Type::String));
  rules.push_back(ContextRule());
  return rules;
}

Json RenderImage(const MediaItem& item, const ShopContext& context) {
  Json image = Json::object();
  image["id"] = item.id;
  image["date_created"] = context.Local(item.created);
  image["date_created_gmt"] = context.Gmt(item.created);
  image["date_modified"] = context.Local(item.modified);
  image["date_modified_gmt"] = context.Gmt(item.modified);
  // src is built from the item's stored file through UploadUrl; alt is always empty.
  image["src"] = UploadUrl(context, item.file);
  image["name"] = item.title;
  image["alt"] = "";
  return image;
}

}  // namespace

// Values are derived at render time: price is the sale price while OnSale holds at context.now and
// the regular price otherwise. The edit view gives descriptions as stored, and the plain view runs
// them through Wpautop.
Json RenderProduct(const Product& p, const ShopContext& context, View view, bool withLinks) {
  const bool edit = view == View::Edit;
  const bool onSale = OnSale(p, context.now);
  const std::string price = onSale ? p.salePrice : p.regularPrice;
  // Unset sale bounds render as null in both the local and the GMT member.
  const auto time = [&](const std::optional<EpochSeconds>& t, bool gmt) {
    return t ? Json(gmt ? context.Gmt(*t) : context.Local(*t)) : Json(nullptr);
  };
  Json out = Json::object();
  out["id"] = p.id;
  out["name"] = p.name;
  out["slug"] = p.slug;
  out["permalink"] = context.site + "/produkt/" + p.slug + "/";
  out["date_created"] = context.Local(p.created);
  out["date_created_gmt"] = context.Gmt(p.created);
  out["date_modified"] = context.Local(p.modified);
  out["date_modified_gmt"] = context.Gmt(p.modified);
  out["type"] = "simple";
  out["status"] = p.status;
  out["featured"] = p.featured;
  out["catalog_visibility"] = p.catalogVisibility;
  out["description"] = edit ? p.description : Wpautop(p.description);
  out["short_description"] = edit ? p.shortDescription : Wpautop(p.shortDescription);
  out["sku"] = p.sku;
  out["price"] = price;
  out["regular_price"] = p.regularPrice;
  out["sale_price"] = p.salePrice;
  out["date_on_sale_from"] = time(p.saleFrom, false);
  out["date_on_sale_from_gmt"] = time(p.saleFrom, true);
  out["date_on_sale_to"] = time(p.saleTo, false);
  out["date_on_sale_to_gmt"] = time(p.saleTo, true);
  out["on_sale"] = onSale;
  // Purchasable needs a published product with a non-empty current price.
  out["purchasable"] = p.status == "publish" && !price.empty();
  out["total_sales"] = p.totalSales;
  out["virtual"] = false;
  out["downloadable"] = false;
  out["downloads"] = Json::array();
  out["download_limit"] = -1;
  out["download_expiry"] = -1;
  out["external_url"] = "";
  out["button_text"] = "";
  out["tax_status"] = "taxable";
  out["tax_class"] = "";
  out["manage_stock"] = p.manageStock;
  // stockQuantity holds JSON, so it renders as null when ApplyFields has cleared it.
  out["stock_quantity"] = p.stockQuantity;
  out["backorders"] = "no";
  out["backorders_allowed"] = false;
  out["backordered"] = false;
  out["low_stock_amount"] = nullptr;
  out["sold_individually"] = false;
  out["weight"] = p.weight;
  out["dimensions"] = Json{{"length", p.length}, {"width", p.width}, {"height", p.height}};
  out["shipping_required"] = true;
  out["shipping_taxable"] = true;
  out["shipping_class"] = "";
  out["shipping_class_id"] = 0;
  out["reviews_allowed"] = true;
  out["average_rating"] = edit ? "0" : "0.00";
  out["rating_count"] = 0;
  out["upsell_ids"] = Json::array();
  out["cross_sell_ids"] = Json::array();
  out["parent_id"] = 0;
  out["purchase_note"] = "";
  out["categories"] = Json::array();
  // Category ids that no longer resolve are left out; images below are filtered the same way
  // through FindMedia.
  for (long long id : p.categoryIds) {
    if (const Category* c = context.state.FindCategory(id)) {
      out["categories"].push_back(Json{{"id", c->id}, {"name", c->name}, {"slug", c->slug}});
    }
  }
  out["tags"] = Json::array();
  out["images"] = Json::array();
  for (const auto& image : p.images) {
    if (const MediaItem* item = context.state.FindMedia(image.attachmentId)) {
      out["images"].push_back(RenderImage(*item, context));
    }
  }
  for (const char* empty : {"attributes", "default_attributes", "variations", "grouped_products"}) {
    out[empty] = Json::array();
  }
  out["menu_order"] = p.menuOrder;
  // On sale, the regular price is struck through and the sale price follows; for regular 10 and
  // sale 8, each goes through PriceTag inside del and ins. Without a price the member is an empty
  // string.
  out["price_html"] = price.empty() ? ""
                      : onSale      ? "<del aria-hidden=\"true\">" + PriceTag(p.regularPrice) + "</del> <ins>" +
                                     PriceTag(p.salePrice) + "</ins>"
                                    : PriceTag(price);
  out["related_ids"] = Json::array();
  out["meta_data"] = Json::array();
  out["stock_status"] = p.stockStatus;
  out["has_options"] = false;
  if (edit) {
    out["permalink_template"] = context.site + "/produkt/%pagename%/";
    out["generated_slug"] = p.slug;
  }
  if (withLinks) {
    out["_links"] = Links({{"self", context.WcUrl("/products/" + std::to_string(p.id))},
                           {"collection", context.WcUrl("/products")}});
  }
  return out;
}

// Missing members get defaults: name Produkt, status publish, stock status instock, empty texts,
// creation at context.now and modification equal to creation.
Product ProductFromSeed(const Json& seed, const ShopContext& context) {
  Product p;
  const auto text = [&](const char* member) { return seed.value(member, std::string()); };
  p.id = seed.value("id", 0LL);
  p.name = seed.value("name", std::string("Produkt"));
  p.status = seed.value("status", std::string("publish"));
  p.featured = seed.value("featured", false);
  p.description = text("description");
  p.shortDescription = text("short_description");
  p.sku = text("sku");
  p.regularPrice = text("regular_price");
  p.salePrice = text("sale_price");
  // Sale bounds are read only from strings; any other value leaves the bound unset.
  if (seed.contains("date_on_sale_from") && seed["date_on_sale_from"].is_string()) {
    p.saleFrom = SeedTime(seed, "date_on_sale_from", context, 0);
  }
  if (seed.contains("date_on_sale_to") && seed["date_on_sale_to"].is_string()) {
    p.saleTo = SeedTime(seed, "date_on_sale_to", context, 0);
  }
  p.totalSales = seed.value("total_sales", 0LL);
  p.manageStock = seed.value("manage_stock", false);
  p.stockQuantity = seed.value("stock_quantity", Json(nullptr));
  p.weight = text("weight");
  const Json dimensions = seed.value("dimensions", Json::object());
  p.length = dimensions.value("length", "");
  p.width = dimensions.value("width", "");
  p.height = dimensions.value("height", "");
  // A category may be an object with an id or a bare id; images below accept the same two forms.
  for (const auto& c : seed.value("categories", Json::array())) {
    p.categoryIds.push_back(c.is_object() ? c.value("id", 0LL) : c.get<long long>());
  }
  // Only a missing categories member gives the default category; an empty array leaves the product
  // without one.
  if (!seed.contains("categories")) p.categoryIds.push_back(context.state.defaultCategoryId);
  for (const auto& image : seed.value("images", Json::array())) {
    p.images.push_back({image.is_object() ? image.value("id", 0LL) : image.get<long long>()});
  }
  p.menuOrder = seed.value("menu_order", 0LL);
  p.stockStatus = seed.value("stock_status", std::string("instock"));
  p.created = SeedTime(seed, "date_created", context, context.now);
  p.modified = SeedTime(seed, "date_modified", context, p.created);
  // A seeded slug is used as is. Otherwise the slug is made unique among the products already in
  // the state, so the seeding order decides which product gets the suffix.
  p.slug = seed.contains("slug") ? text("slug") : UniqueProductSlug(context.state, SanitizeTitle(p.name), p.id);
  return p;
}

void AddProductRoutes(Router& router) {
  router.Add("GET", R"(/wc/v3/products)", ListRules(), ListProducts);
  router.Add("POST", R"(/wc/v3/products)", WriteRules(), CreateProduct);
  // Reading one product accepts only context, and deleting accepts only force.
  router.Add("GET", R"(/wc/v3/products/(\d+))", {ContextRule()}, GetProduct);
  router.Add("POST,PUT,PATCH", R"(/wc/v3/products/(\d+))", WriteRules(), UpdateProduct);
  router.Add("DELETE", R"(/wc/v3/products/(\d+))", {Rule("force", ParamRule::Type::Boolean)}, DeleteProduct);
}

}  // namespace testshop
