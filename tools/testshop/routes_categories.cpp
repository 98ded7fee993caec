// /wc/v3/products/categories: list, read, create, update, delete.
#include "testshop/resources.h"
#include "testshop/router.h"
#include "testshop/testshop.h"
#include "testshop/wp_text.h"

#include <algorithm>

namespace testshop {
namespace {

// Appended to WcUrl for both the Location header and the _links hrefs.
const char* const kBase = "/products/categories";

// except leaves a category's own id out of the check; -1 checks against every category.
bool SlugTaken(const ShopState& state, const std::string& slug, long long except) {
  return std::any_of(state.categories.begin(), state.categories.end(),
                     [&](const Category& c) { return c.slug == slug && c.id != except; });
}

// wp_unique_term_slug(): the parents' slugs first, then -2, -3, ...
std::string UniqueTermSlug(ShopState& state, std::string slug, long long parent, long long self) {
  // A slug that is still free is kept as it is.
  if (!SlugTaken(state, slug, self)) return slug;
  std::string parentSuffix;
  // Walks up the parents, appending each one's slug until the result is free, the root is reached
  // or a parent is missing. For example, "shirts" under "men" becomes "shirts-men"; if that is
  // also taken and "men" sits under "clothing", it becomes "shirts-men-clothing".
  for (long long up = parent; up != 0;) {
    const Category* p = state.FindCategory(up);
    if (p == nullptr) break;
    parentSuffix += "-" + p->slug;
    if (!SlugTaken(state, slug + parentSuffix, self)) break;
    up = p->parent;
  }
  slug += parentSuffix;
  if (!SlugTaken(state, slug, self)) return slug;
  // Then numbers: "shirts-men-2", "-3" and so on, checked against every category, self included.
  for (int number = 2;; ++number) {
    const std::string candidate = slug + "-" + std::to_string(number);
    if (!SlugTaken(state, candidate, -1)) return candidate;
  }
}

// Only published products that list the id count. Feeds both "count" and hide_empty.
long long ProductCount(const ShopState& state, long long id) {
  return std::count_if(state.products.begin(), state.products.end(), [&](const Product& p) {
    return p.status == "publish" && std::find(p.categoryIds.begin(), p.categoryIds.end(), id) != p.categoryIds.end();
  });
}

RestResponse Invalid() { return RestError(404, "woocommerce_rest_term_invalid", "Ressource existiert nicht."); }

// Create answers 404 for a missing parent, update answers 400.
RestResponse MissingParent(int status) {
  return RestError(status, "woocommerce_rest_term_invalid", "\xC3\x9C" "bergeordnete Ressource existiert nicht.");
}

RestResponse EmptyName(int status) {
  const std::string message = "Ein Name f\xC3\xBCr den Begriff ist erforderlich.";
  // The 400 error carries the default status data; the 500 error carries null data.
  return status == 400 ? RestError(400, "empty_term_name", message) : RestError(500, "empty_term_name", message, nullptr);
}

// The collation of the term table: case and accents do not count.
std::string SortKey(const std::string& name) { return ToLowerAscii(RemoveAccents(name)); }

RestResponse Answer(int status, const Category& category, ShopContext& context) {
  RestResponse response;
  response.status = status;
  response.body = RenderCategory(category, context, true);
  return response;
}

RestResponse ListCategories(const RestRequest& request, ShopContext& context) {
  if (!request.authenticated) return WcCannot(WcAction::List);
  const Paging paging = ReadPaging(request, 10);
  std::vector<const Category*> chosen;
  for (const auto& category : context.state.categories) {
    // The parent rule has already run. A parent that is not an integer reads as 0, so it selects
    // top-level categories.
    if (request.Param("parent") && category.parent != IntegerValue(*request.Param("parent")).value_or(0)) continue;
    if (request.Flag("hide_empty") && ProductCount(context.state, category.id) == 0) continue;
    chosen.push_back(&category);
  }
  // Sorts by name with accents and case folded away, and equal keys are ordered by id.
  std::stable_sort(chosen.begin(), chosen.end(), [](const Category* a, const Category* b) {
    const std::string ka = SortKey(a->name), kb = SortKey(b->name);
    return ka != kb ? ka < kb : a->id < b->id;
  });
  RestResponse response;
  response.body = Json::array();
  // A page past the end gives an empty array while the totals still count every chosen category.
  // For example, 25 categories with page 3 at 10 per page give items 20 to 24.
  const auto first = static_cast<std::size_t>((paging.page - 1) * paging.perPage);
  for (std::size_t i = first; i < chosen.size() && i < first + static_cast<std::size_t>(paging.perPage); ++i) {
    response.body.push_back(RenderCategory(*chosen[i], context, true));
  }
  AddTotals(response, chosen.size(), paging.perPage);
  return response;
}

RestResponse GetCategory(const RestRequest& request, ShopContext& context) {
  // The lookup comes before the authentication check, so an unknown id answers 404 even to an
  // anonymous visitor.
  const Category* category = context.state.FindCategory(std::stoll(request.parts[0]));
  if (category == nullptr) return Invalid();
  if (!request.authenticated) return WcCannot(WcAction::View);
  return Answer(200, *category, context);
}

// Only fields present in the request change. An image that is not an object is stored as null, and
// a menu_order that is not an integer becomes 0.
void ApplyExtras(Category& category, const RestRequest& request) {
  if (request.Param("description")) category.description = NormalizeEntities(request.Text("description"));
  if (request.Param("display")) category.display = request.Text("display");
  if (const Json* image = request.Param("image")) category.image = image->is_object() ? *image : Json(nullptr);
  if (const Json* order = request.Param("menu_order")) category.menuOrder = IntegerValue(*order).value_or(0);
}

RestResponse CreateCategory(const RestRequest& request, ShopContext& context) {
  if (!request.authenticated) return WcCannot(WcAction::Create);
  ShopState& state = context.state;
  long long parent = 0;
  if (const Json* given = request.Param("parent")) {
    parent = IntegerValue(*given).value_or(0);
    if (parent != 0 && state.FindCategory(parent) == nullptr) return MissingParent(404);
  }
  const std::string name = SanitizeTermName(request.Text("name"));
  if (Trim(name).empty()) return EmptyName(400);
  // A slug counts as provided only if it is non-empty after sanitizing; otherwise the slug comes
  // from the name.
  const std::string givenSlug = request.Param("slug") ? SanitizeTitleWithDashes(request.Text("slug"), false) : "";
  const bool slugProvided = !givenSlug.empty();
  const std::string slug = slugProvided ? givenSlug : SanitizeTitle(name);

  // A name already used under the same parent is refused, unless a slug of its own is given.
  const Category* nameMatch = nullptr;
  // Takes the first sibling whose name matches regardless of case.
  for (const auto& c : state.categories) {
    if (c.parent == parent && ToLowerAscii(c.name) == ToLowerAscii(name)) {
      nameMatch = &c;
      break;
    }
  }
  if (nameMatch) {
    const Category* slugMatch = nullptr;
    for (const auto& c : state.categories) {
      if (c.slug == slug) slugMatch = &c;
    }
    // The check is skipped only when the request brings its own slug that differs from the
    // matching sibling's and belongs to no category.
    if (!slugProvided || nameMatch->slug == slug || slugMatch) {
      const Category* existing = nullptr;
      bool siblingName = false, siblingSlug = false;
      for (const auto& c : state.categories) {
        if (c.parent != parent) continue;
        siblingName = siblingName || c.name == name;
        siblingSlug = siblingSlug || c.slug == slug;
      }
      // The sibling-name test is case-sensitive. Creating "Shirts" next to an existing "shirts"
      // therefore fails that test. Its derived slug "shirts" is held by a sibling, though, so
      // slugMatch is returned as resource_id.
      if ((!slugProvided || nameMatch->slug == slug) && siblingName) {
        existing = nameMatch;
      } else if (slugMatch && siblingSlug) {
        existing = slugMatch;
      }
      if (existing) {
        return RestError(400, "term_exists",
                         "Dieses Schlagwort mit dem gleichen \xC3\xBC" "bergeordneten Schlagwort gibt es bereits.",
                         Json{{"status", 400}, {"resource_id", existing->id}});
      }
    }
  }
  Category category;
  // The id is taken before the slug is made unique, so the new category's own id is excluded from
  // that check.
  category.id = state.NewTermId();
  category.name = name;
  category.parent = parent;
  category.slug = UniqueTermSlug(state, slug, parent, category.id);
  ApplyExtras(category, request);
  state.categories.push_back(category);
  RestResponse response = Answer(201, category, context);
  response.headers.emplace_back("Location", context.WcUrl(std::string(kBase) + "/" + std::to_string(category.id)));
  return response;
}

RestResponse UpdateCategory(const RestRequest& request, ShopContext& context) {
  ShopState& state = context.state;
  Category* found = state.FindCategory(std::stoll(request.parts[0]));
  if (found == nullptr) return Invalid();
  if (!request.authenticated) return WcCannot(WcAction::Edit);
  // Changes go to a copy that is written back only at the end, so any error return leaves the
  // stored category unchanged.
  Category category = *found;
  if (const Json* given = request.Param("parent")) {
    const long long parent = IntegerValue(*given).value_or(0);
    if (parent != 0 && state.FindCategory(parent) == nullptr) return MissingParent(400);
    category.parent = parent;
  }
  // A slug present with empty text, such as null or false, returns this fixed 500 before the name
  // is checked.
  if (const Json* slug = request.Param("slug"); slug && request.Text("slug").empty()) {
    // What the shop does with an empty slug, captured as it is.
    return RestError(500, "internal_server_error",
                     "<p>There has been a critical error on this website.</p><p><a "
                     "href=\"https://wordpress.org/support/article/faq-troubleshooting/\">Learn more about "
                     "troubleshooting WordPress.</a></p>",
                     Json{{"status", 500}});
  }
  if (request.Param("name")) {
    category.name = SanitizeTermName(request.Text("name"));
    if (Trim(category.name).empty()) return EmptyName(500);
  }
  if (request.Param("slug")) {
    const std::string slug = SanitizeTitleWithDashes(request.Text("slug"), false);
    // A taken slug fails with duplicate_term_slug only while the parent is unchanged. With a new
    // parent, UniqueTermSlug extends it.
    if (SlugTaken(state, slug, category.id)) {
      if (category.parent == found->parent) {
        return RestError(500, "duplicate_term_slug",
                         // as WordPress writes it: its quotes as character references
                         "Die Titelform &#8222;" + slug + "&#8220; wird bereits von einem anderen Begriff verwendet.",
                         nullptr);
      }
      category.slug = UniqueTermSlug(state, slug, category.parent, category.id);
    } else {
      category.slug = slug;
    }
  }
  ApplyExtras(category, request);
  *found = category;
  return Answer(200, category, context);
}

RestResponse DeleteCategory(const RestRequest& request, ShopContext& context) {
  ShopState& state = context.state;
  const long long id = std::stoll(request.parts[0]);
  Category* found = state.FindCategory(id);
  if (found == nullptr) return Invalid();
  if (!request.authenticated) return WcCannot(WcAction::Delete);
  // Only force=true deletes. Without it the answer is 501, and the default category can never be
  // deleted.
  if (!request.Flag("force")) {
    return RestError(501, "woocommerce_rest_trash_not_supported",
                     "Die Ressource unterst\xC3\xBCtzt keine L\xC3\xB6schvorg\xC3\xA4nge.");
  }
  if (id == state.defaultCategoryId) {
    return RestError(500, "woocommerce_rest_cannot_delete", "Die Ressource kann nicht gel\xC3\xB6scht werden.");
  }
  // Rendered before any change, so count and links describe the category as it stood.
  RestResponse response = Answer(200, *found, context);
  const long long parent = found->parent;
  // Children move up to the deleted category's parent.
  for (auto& c : state.categories) {
    if (c.parent == id) c.parent = parent;
  }
  for (auto& p : state.products) {
    auto& ids = p.categoryIds;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    // A product that loses its only category gets the default category.
    if (ids.empty()) ids.push_back(state.defaultCategoryId);
  }
  state.categories.erase(std::remove_if(state.categories.begin(), state.categories.end(),
                                        [&](const Category& c) { return c.id == id; }),
                         state.categories.end());
  return response;
}

std::vector<ParamRule> WriteRules(bool create) {
  ParamRule name = Rule("name", ParamRule::Type::String);
  // name is required only on create; image may be null on both create and update.
  name.required = create;
  ParamRule display = Rule("display", ParamRule::Type::String);
  display.choices = {"default", "products", "subcategories", "both"};
  ParamRule image = Rule("image", ParamRule::Type::Object);
  image.nullable = true;
  return {name,  Rule("slug", ParamRule::Type::String), Rule("parent", ParamRule::Type::Integer),
          Rule("description", ParamRule::Type::String), display, image, Rule("menu_order", ParamRule::Type::Integer)};
}

std::vector<ParamRule> ListRules() {
  auto rules = PagingRules();
  rules.push_back(Rule("parent", ParamRule::Type::Integer));
  rules.push_back(Rule("hide_empty", ParamRule::Type::Boolean));
  return rules;
}

}  // namespace

Json RenderCategory(const Category& category, const ShopContext& context, bool withLinks) {
  Json out = Json::object();
  out["id"] = category.id;
  out["name"] = category.name;
  out["slug"] = category.slug;
  out["parent"] = category.parent;
  out["description"] = category.description;
  out["display"] = category.display;
  out["image"] = category.image;
  out["menu_order"] = category.menuOrder;
  out["count"] = ProductCount(context.state, category.id);
  if (withLinks) {
    const std::string self = context.WcUrl(std::string(kBase) + "/" + std::to_string(category.id));
    out["_links"] = category.parent != 0
                        ? Links({{"self", self},
                                 {"collection", context.WcUrl(kBase)},
                                 {"up", context.WcUrl(std::string(kBase) + "/" + std::to_string(category.parent))}})
                        : Links({{"self", self}, {"collection", context.WcUrl(kBase)}});
  }
  return out;
}

Category CategoryFromSeed(const Json& seed, ShopState& state) {
  Category category;
  // A missing or zero id gets a new term id.
  category.id = seed.value("id", 0LL);
  if (category.id == 0) category.id = state.NewTermId();
  category.name = SanitizeTermName(seed.value("name", ""));
  category.parent = seed.value("parent", 0LL);
  category.description = seed.value("description", "");
  category.display = seed.value("display", "default");
  category.image = seed.value("image", Json(nullptr));
  category.menuOrder = seed.value("menu_order", 0LL);
  // A seed slug is taken as given, without a uniqueness check; otherwise one is derived from the
  // name.
  category.slug = seed.contains("slug") ? seed["slug"].get<std::string>()
                                        : UniqueTermSlug(state, SanitizeTitle(category.name), category.parent, category.id);
  return category;
}

void AddCategoryRoutes(Router& router) {
  router.Add("GET", R"(/wc/v3/products/categories)", ListRules(), ListCategories);
  router.Add("POST", R"(/wc/v3/products/categories)", WriteRules(true), CreateCategory);
  // The item patterns require digits, so a non-numeric id matches no route and gets 404.
  router.Add("GET", R"(/wc/v3/products/categories/(\d+))", {}, GetCategory);
  router.Add("POST,PUT,PATCH", R"(/wc/v3/products/categories/(\d+))", WriteRules(false), UpdateCategory);
  router.Add("DELETE", R"(/wc/v3/products/categories/(\d+))", {Rule("force", ParamRule::Type::Boolean)},
             DeleteCategory);
}

}  // namespace testshop
