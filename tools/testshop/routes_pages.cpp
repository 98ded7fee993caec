// /wp/v2/pages: list, read, update.
#include "testshop/resources.h"
#include "testshop/router.h"
#include "testshop/testshop.h"
#include "testshop/wp_text.h"

#include <algorithm>

namespace testshop {
namespace {

// Serves the page endpoints of a WordPress-style REST API from the in-memory shop state.
// AddPageRoutes binds listing, reading and updating to handlers that look pages up in
// context.state and turn them into JSON through RenderPage. Listing keeps only published pages,
// newest first, and splits them into pages. Updating needs an authenticated request and counts a
// revision when the title, content or excerpt changes. Rendered content is either HTML kept from
// the seed or the content passed through Wpautop, and changing the content drops the kept HTML so
// later renders recompute it.
RestResponse InvalidPost() { return RestError(404, "rest_post_invalid_id", "Ung\xC3\xBCltige Beitrags-ID."); }

// ListPages raises this only when at least one published page exists; an empty list answers any
// page number with an empty array.
RestResponse PageNumberTooLarge() {
  return RestError(400, "rest_post_invalid_page_number",
                   "The page number requested is larger than the number of pages available.");
}

// Seeded HTML wins over the stored content. UpdatePage clears renderedContent when content is
// sent, so edited text goes through Wpautop instead of showing the old seeded HTML.
std::string Rendered(const Page& page) { return page.renderedContent ? *page.renderedContent : Wpautop(page.content); }

// A text member given as a string or as {"raw": ...}.
std::optional<std::string> RawText(const RestRequest& request, const char* member) {
  const Json* value = request.Param(member);
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  // Any other shape, such as a number or an object whose raw is not a string, counts as absent, so
  // the caller leaves that field unchanged.
  if (value->is_object() && value->contains("raw") && (*value)["raw"].is_string()) {
    return (*value)["raw"].get<std::string>();
  }
  return std::nullopt;
}

RestResponse ListPages(const RestRequest& request, ShopContext& context) {
  const Paging paging = ReadPaging(request, 10);
  std::vector<const Page*> chosen;
  for (const auto& page : context.state.pages) {
    // Only pages with status publish are listed; drafts and every other status never appear, even
    // for authenticated requests.
    if (page.status == "publish") chosen.push_back(&page);
  }
  std::stable_sort(chosen.begin(), chosen.end(), [](const Page* a, const Page* b) {
    // Newest creation time comes first, and equal times fall back to the higher id first, so the
    // order is total and entries do not swap between requests.
    return a->created != b->created ? a->created > b->created : a->id > b->id;
  });
  // Ceiling division: 25 published pages at 10 per page give (25 + 9) / 10 = 3 pages, so page 4 is
  // refused and page 3 holds entries 20 to 24.
  const auto pages = (static_cast<long long>(chosen.size()) + paging.perPage - 1) / paging.perPage;
  if (paging.page > pages && !chosen.empty()) return PageNumberTooLarge();
  RestResponse response;
  response.body = Json::array();
  // This is the zero-based index of the first entry. The loop also stops at the end of chosen, so
  // a short last page is not padded.
  const auto first = static_cast<std::size_t>((paging.page - 1) * paging.perPage);
  for (std::size_t i = first; i < chosen.size() && i < first + static_cast<std::size_t>(paging.perPage); ++i) {
    response.body.push_back(RenderPage(*chosen[i], context, View::Plain, true));
  }
  // The totals count every published page, not only those on this page.
  AddTotals(response, chosen.size(), paging.perPage);
  return response;
}

RestResponse GetPage(const RestRequest& request, ShopContext& context) {
  // parts[0] is the id captured by the route pattern, which matches digits only.
  const Page* page = context.state.FindPage(std::stoll(request.parts[0]));
  if (page == nullptr) return InvalidPost();
  RestResponse response;
  response.body = RenderPage(*page, context, request.Text("context") == "edit" ? View::Edit : View::Plain, true);
  return response;
}

RestResponse UpdatePage(const RestRequest& request, ShopContext& context) {
  Page* page = context.state.FindPage(std::stoll(request.parts[0]));
  // Existence is checked before authentication, so an unknown id gets the invalid id error even
  // for anonymous requests.
  if (page == nullptr) return InvalidPost();
  if (!request.authenticated) return WpCannot(WpAction::Edit);
  // This copy is kept to decide, after all changes, whether a revision is due.
  const Page before = *page;
  if (auto title = RawText(request, "title")) page->title = *title;
  if (auto content = RawText(request, "content")) {
    page->content = *content;
    // The kept HTML is dropped even when the new content equals the old, so from then on the
    // content is rendered through Wpautop.
    page->renderedContent.reset();
  }
  if (auto excerpt = RawText(request, "excerpt")) page->excerpt = *excerpt;
  if (request.Param("status")) page->status = request.Text("status");
  // The slug goes through SanitizeTitle but is not checked for uniqueness among pages.
  if (request.Param("slug")) page->slug = SanitizeTitle(request.Text("slug"));
  // A menu_order that IntegerValue cannot read becomes 0.
  if (const Json* order = request.Param("menu_order")) page->menuOrder = IntegerValue(*order).value_or(0);
  // modified moves on every update that gets this far, even when no member changed.
  page->modified = context.now;
  // WordPress keeps a revision of every change of title, content or excerpt.
  if (page->title != before.title || page->content != before.content || page->excerpt != before.excerpt) {
    ++page->revisions;
    // Revision ids come from the same NewPostId counter that gives new products their ids. Only
    // the latest one is kept, for the predecessor link.
    page->lastRevision = context.state.NewPostId();
  }
  RestResponse response;
  // The answer always uses the edit view, so the caller sees the raw values it just wrote.
  response.body = RenderPage(*page, context, View::Edit, true);
  return response;
}

// Only these three members are typed by the router; title, content and excerpt are read loosely
// through RawText.
std::vector<ParamRule> WriteRules() {
  ParamRule status = Rule("status", ParamRule::Type::String);
  status.choices = {"publish", "future", "draft", "pending", "private"};
  return {Rule("slug", ParamRule::Type::String), status, Rule("menu_order", ParamRule::Type::Integer)};
}

}  // namespace

Json RenderPage(const Page& page, const ShopContext& context, View view, bool withLinks) {
  const bool edit = view == View::Edit;
  const std::string id = std::to_string(page.id);
  // The stored guid is relative and gets the site address in front of it.
  const std::string guid = context.site + "/" + page.guid;
  const std::string rendered = Rendered(page);
  Json out = Json::object();
  out["id"] = page.id;
  out["date"] = context.Local(page.created);
  out["date_gmt"] = context.Gmt(page.created);
  out["guid"] = edit ? Json{{"rendered", guid}, {"raw", guid}} : Json{{"rendered", guid}};
  out["modified"] = context.Local(page.modified);
  out["modified_gmt"] = context.Gmt(page.modified);
  if (edit) out["password"] = "";
  out["slug"] = page.slug;
  out["status"] = page.status;
  out["type"] = "page";
  out["link"] = context.site + "/" + page.slug + "/";
  out["title"] = edit ? Json{{"raw", page.title}, {"rendered", page.title}} : Json{{"rendered", page.title}};
  Json content = Json::object();
  if (edit) content["raw"] = page.content;
  content["rendered"] = rendered;
  content["protected"] = false;
  // block_version is 1 when the content contains a block comment marker beginning with <!-- wp:,
  // and 0 otherwise.
  if (edit) content["block_version"] = page.content.find("<!-- wp:") != std::string::npos ? 1 : 0;
  out["content"] = content;
  Json excerpt = Json::object();
  if (edit) excerpt["raw"] = page.excerpt;
  // An empty excerpt is derived from the content by AutoExcerpt; an excerpt that was given only
  // goes through Wpautop.
  excerpt["rendered"] = page.excerpt.empty() ? AutoExcerpt(page.content) : Wpautop(page.excerpt);
  excerpt["protected"] = false;
  out["excerpt"] = excerpt;
  // Every page is reported as written by user 1, matching the author link below.
  out["author"] = 1;
  out["featured_media"] = 0;
  out["parent"] = page.parent;
  out["menu_order"] = page.menuOrder;
  out["comment_status"] = page.commentStatus;
  out["ping_status"] = page.pingStatus;
  out["template"] = "";
  out["meta"] = Json::array();
  if (edit) {
    out["permalink_template"] = context.site + "/%pagename%/";
    out["generated_slug"] = page.slug;
  }
  if (withLinks) {
    const std::string self = context.WpUrl("/pages/" + id);
    Json links = Links({{"self", self}, {"collection", context.WpUrl("/pages")}, {"about", context.WpUrl("/types/page")}});
    links["author"] = Json::array({Json{{"embeddable", true}, {"href", context.WpUrl("/users/1")}}});
    links["replies"] = Json::array({Json{{"embeddable", true}, {"href", context.WpUrl("/comments?post=" + id)}}});
    // The count comes from UpdatePage. predecessor-version is added only once at least one
    // revision exists, and it points at lastRevision.
    links["version-history"] = Json::array({Json{{"count", page.revisions}, {"href", self + "/revisions"}}});
    if (page.revisions > 0) {
      links["predecessor-version"] = Json::array(
          {Json{{"id", page.lastRevision}, {"href", self + "/revisions/" + std::to_string(page.lastRevision)}}});
    }
    links["wp:attachment"] = Json::array({Json{{"href", context.WpUrl("/media?parent=" + id)}}});
    if (edit) {
      // The edit view advertises these actions as links to the page itself.
      for (const char* action : {"wp:action-publish", "wp:action-unfiltered-html", "wp:action-assign-author"}) {
        links[action] = Json::array({Json{{"href", self}}});
      }
    }
    links["curies"] = Json::array({Json{{"name", "wp"}, {"href", "https://api.w.org/{rel}"}, {"templated", true}}});
    out["_links"] = links;
  }
  return out;
}

// Missing members get defaults: empty texts, status publish, parent and menu order 0, creation at
// context.now and modification equal to creation.
Page PageFromSeed(const Json& seed, const ShopContext& context) {
  Page page;
  // raw is preferred over rendered, so a seed with both keeps raw as the editable text.
  const auto text = [&](const char* member) -> std::optional<std::string> {
    if (!seed.contains(member)) return std::nullopt;
    const Json& value = seed[member];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_object() && value.contains("raw")) return value["raw"].get<std::string>();
    if (value.is_object() && value.contains("rendered")) return value["rendered"].get<std::string>();
    return std::nullopt;
  };
  page.id = seed.value("id", 0LL);
  page.title = text("title").value_or("");
  page.content = text("content").value_or("");
  // Rendered content from the seed is kept as is. For {"rendered": "<p>x</p>"}, both content and
  // renderedContent become <p>x</p>, and Rendered returns it without Wpautop.
  if (seed.contains("content") && seed["content"].is_object() && seed["content"].contains("rendered")) {
    page.renderedContent = seed["content"]["rendered"].get<std::string>();
  }
  page.excerpt = text("excerpt").value_or("");
  page.status = seed.value("status", std::string("publish"));
  // The slug falls back to the sanitized title and, unlike a product slug, is not made unique.
  page.slug = seed.contains("slug") ? seed["slug"].get<std::string>() : SanitizeTitle(page.title);
  page.parent = seed.value("parent", 0LL);
  page.menuOrder = seed.value("menu_order", 0LL);
  page.created = SeedTime(seed, "date", context, context.now);
  page.modified = SeedTime(seed, "modified", context, page.created);
  return page;
}

void AddPageRoutes(Router& router) {
  router.Add("GET", R"(/wp/v2/pages)", PagingRules(), ListPages);
  // The captured (\d+) becomes request.parts[0] in GetPage and UpdatePage.
  router.Add("GET", R"(/wp/v2/pages/(\d+))", {}, GetPage);
  router.Add("POST,PUT,PATCH", R"(/wp/v2/pages/(\d+))", WriteRules(), UpdatePage);
}

}  // namespace testshop
