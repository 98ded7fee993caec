// /wp/v2/media: list, read, upload from the raw body, delete.
#include "testshop/auth.h"
#include "testshop/image_info.h"
#include "testshop/list_order.h"
#include "testshop/media_store.h"
#include "testshop/resources.h"
#include "testshop/router.h"
#include "testshop/testshop.h"
#include "testshop/wp_text.h"

#include <algorithm>
#include <cmath>

namespace testshop {
namespace {

RestResponse InvalidPost() { return RestError(404, "rest_post_invalid_id", "Ung\xC3\xBCltige Beitrags-ID."); }

struct SizeRule {
  const char* name;
  int width, height;
  bool crop;
};

// The picture sizes the shop's theme and WooCommerce register, in the order
// WordPress makes them.
const SizeRule kSizes[] = {{"medium", 300, 300, false},
                           {"large", 1024, 1024, false},
                           {"thumbnail", 150, 150, true},
                           {"medium_large", 768, 0, false},
                           {"1536x1536", 1536, 1536, false},
                           {"2048x2048", 2048, 2048, false},
                           {"woocommerce_thumbnail", 300, 300, true},
                           {"woocommerce_single", 600, 0, false},
                           {"woocommerce_gallery_thumbnail", 100, 100, true}};

// image_resize_dimensions(): nullopt when the picture is not larger.
std::optional<std::pair<int, int>> ResizedSize(int width, int height, const SizeRule& rule) {
  int newWidth = 0, newHeight = 0;
  if (rule.crop) {
    newWidth = std::min(rule.width, width);
    newHeight = std::min(rule.height, height);
  } else {
    double widthRatio = 1.0, heightRatio = 1.0;
    if (rule.width > 0 && width > rule.width) widthRatio = static_cast<double>(rule.width) / width;
    if (rule.height > 0 && height > rule.height) heightRatio = static_cast<double>(rule.height) / height;
    const double smaller = std::min(widthRatio, heightRatio), larger = std::max(widthRatio, heightRatio);
    const bool tooBig = (rule.width > 0 && std::lround(width * larger) > rule.width) ||
                        (rule.height > 0 && std::lround(height * larger) > rule.height);
    const double ratio = tooBig ? smaller : larger;
    newWidth = std::max(1, static_cast<int>(std::lround(width * ratio)));
    newHeight = std::max(1, static_cast<int>(std::lround(height * ratio)));
  }
  if (newWidth >= width && newHeight >= height) return std::nullopt;
  return std::make_pair(newWidth, newHeight);
}

std::string Folder(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

std::string BaseName(const std::string& file) { return file.substr(file.rfind('/') + 1); }

// The resized copies are made from the uploaded picture, under its name.
struct Original {
  std::string file;  // with its folder
  int width, height;
};

Original OriginalOf(const MediaItem& item) {
  if (item.originalImage.empty()) return {item.file, *item.width, *item.height};
  return {Folder(item.file) + item.originalImage, item.originalWidth.value_or(*item.width),
          item.originalHeight.value_or(*item.height)};
}

std::string SizeFile(const Original& original, const std::pair<int, int>& size) {
  const std::string name = BaseName(original.file);
  const std::size_t dot = name.rfind('.');
  return name.substr(0, dot) + "-" + std::to_string(size.first) + "x" + std::to_string(size.second) +
         (dot == std::string::npos ? "" : name.substr(dot));
}

Json MediaDetails(const MediaItem& item, const ShopContext& context) {
  Json details = Json::object();
  if (!item.width || !item.height) {
    details["filesize"] = item.fileSize;
    details["sizes"] = Json::object();
    return details;
  }
  const int width = *item.width, height = *item.height;
  const Original original = OriginalOf(item);
  // No scaled copy is made; its size is an estimate, as for the smaller ones.
  const auto estimate = [&](int w, int h) {
    return std::max<long long>(1, static_cast<long long>(static_cast<double>(item.fileSize) * w * h /
                                                         (static_cast<double>(original.width) * original.height)));
  };
  details["width"] = width;
  details["height"] = height;
  details["file"] = item.file;
  details["filesize"] = item.originalImage.empty() ? static_cast<long long>(item.fileSize) : estimate(width, height);
  Json sizes = Json::object();
  for (const auto& rule : kSizes) {
    const auto size = ResizedSize(original.width, original.height, rule);
    if (!size) continue;
    const std::string file = SizeFile(original, *size);
    Json entry = Json::object();
    entry["file"] = file;
    entry["width"] = size->first;
    entry["height"] = size->second;
    entry["filesize"] = estimate(size->first, size->second);
    entry["mime_type"] = item.mimeType;
    entry["source_url"] = UploadUrl(context, Folder(item.file) + file);
    sizes[rule.name] = entry;
  }
  sizes["full"] = Json{{"file", BaseName(item.file)},
                       {"width", width},
                       {"height", height},
                       {"mime_type", item.mimeType},
                       {"source_url", UploadUrl(context, item.file)}};
  details["sizes"] = sizes;
  details["image_meta"] = Json{{"aperture", "0"}, {"credit", ""},   {"camera", ""},       {"caption", ""},
                               {"created_timestamp", "0"}, {"copyright", ""}, {"focal_length", "0"}, {"iso", "0"},
                               {"shutter_speed", "0"}, {"title", ""}, {"orientation", "0"}, {"keywords", Json::array()}};
  if (!item.originalImage.empty()) details["original_image"] = item.originalImage;
  return details;
}

std::string DescriptionHtml(const MediaItem& item, const ShopContext& context) {
  const std::string source = UploadUrl(context, item.file);
  if (!item.width || !item.height) return "<p class=\"attachment\"><a href='" + source + "'>" + item.title + "</a></p>\n";
  int width = *item.width, height = *item.height;
  std::string shown = source;
  const Original original = OriginalOf(item);
  if (const auto medium = ResizedSize(original.width, original.height, kSizes[0])) {
    shown = UploadUrl(context, Folder(item.file) + SizeFile(original, *medium));
    width = medium->first;
    height = medium->second;
  }
  return "<p class=\"attachment\"><a href='" + source + "'><img width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" src=\"" + shown +
         "\" class=\"attachment-medium size-medium\" alt=\"\" decoding=\"async\" loading=\"lazy\" /></a></p>\n";
}

RestResponse ListMedia(const RestRequest& request, ShopContext& context) {
  const Paging paging = ReadPaging(request, 10);
  std::vector<const MediaItem*> chosen;
  for (const auto& item : context.state.media) chosen.push_back(&item);
  SortList(chosen, ReadListOrder(request), context);
  const auto pages = (static_cast<long long>(chosen.size()) + paging.perPage - 1) / paging.perPage;
  if (paging.page > pages && !chosen.empty()) {
    return RestError(400, "rest_post_invalid_page_number",
                     "The page number requested is larger than the number of pages available.");
  }
  RestResponse response;
  response.body = Json::array();
  const auto first = static_cast<std::size_t>((paging.page - 1) * paging.perPage);
  for (std::size_t i = first; i < chosen.size() && i < first + static_cast<std::size_t>(paging.perPage); ++i) {
    response.body.push_back(RenderMedia(*chosen[i], context, View::Plain, true));
  }
  AddTotals(response, chosen.size(), paging.perPage);
  return response;
}

RestResponse GetMedia(const RestRequest& request, ShopContext& context) {
  const MediaItem* item = context.state.FindMedia(std::stoll(request.parts[0]));
  if (item == nullptr) return InvalidPost();
  RestResponse response;
  response.body = RenderMedia(*item, context, View::Plain, true);
  return response;
}

// get_filename_from_disposition(): the last line with a filename wins.
std::string FileNameFromDisposition(const std::vector<std::string>& lines) {
  std::string fileName;
  for (const auto& line : lines) {
    const std::string value = Trim(line);
    const std::size_t semicolon = value.find(';');
    if (semicolon == std::string::npos || semicolon == 0) continue;
    std::string name;
    std::size_t start = semicolon + 1;
    while (start <= value.size()) {
      std::size_t end = value.find(';', start);
      if (end == std::string::npos) end = value.size();
      const std::string part = value.substr(start, end - start);
      start = end + 1;
      const std::size_t equals = part.find('=');
      if (equals == std::string::npos) continue;
      if (Trim(part.substr(0, equals)) == "filename") name = Trim(part.substr(equals + 1));
    }
    if (name.empty()) continue;
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    fileName = name;
  }
  return fileName;
}

RestResponse UploadMedia(const RestRequest& request, ShopContext& context) {
  if (!request.authenticated) return WpCannot(WpAction::Create);
  if (request.body.empty()) return RestError(400, "rest_upload_no_data", "No data supplied.");
  if (request.contentType.empty()) return RestError(400, "rest_upload_no_content_type", "No Content-Type supplied.");
  if (request.contentDisposition.empty()) {
    return RestError(400, "rest_upload_no_content_disposition", "No Content-Disposition supplied.");
  }
  const std::string fileName = FileNameFromDisposition(request.contentDisposition);
  if (fileName.empty()) {
    return RestError(400, "rest_upload_invalid_disposition",
                     "Invalid Content-Disposition supplied. Content-Disposition needs to be formatted as "
                     "`attachment; filename=\"image.png\"` or similar.");
  }
  // The Content-Type of the request plays no part: WordPress goes by name and bytes.
  const CheckedUpload upload = CheckUpload(fileName, request.body, false);
  if (!upload.error.empty()) return RestError(500, "rest_upload_sideload_error", upload.error);
  const long long id = StoreUpload(context, upload, request.body, std::nullopt);
  RestResponse response;
  response.status = 201;
  response.body = RenderMedia(*context.state.FindMedia(id), context, View::Edit, true);
  response.headers.emplace_back("X-WP-Upload-Attachment-ID", std::to_string(id));
  response.headers.emplace_back("Location", context.WpUrl("/media/" + std::to_string(id)));
  return response;
}

RestResponse DeleteMedia(const RestRequest& request, ShopContext& context) {
  const long long id = std::stoll(request.parts[0]);
  const MediaItem* item = context.state.FindMedia(id);
  if (item == nullptr) return InvalidPost();
  if (!request.authenticated) return WpCannot(WpAction::Delete);
  if (!request.Flag("force")) {
    return RestError(501, "rest_trash_not_supported", "The post does not support trashing. Set 'force=true' to delete.");
  }
  RestResponse response;
  response.body = Json{{"deleted", true}, {"previous", RenderMedia(*item, context, View::Edit, false)}};
  auto& media = context.state.media;
  media.erase(std::remove_if(media.begin(), media.end(), [&](const MediaItem& m) { return m.id == id; }), media.end());
  return response;
}

}  // namespace

std::string UploadUrl(const ShopContext& context, const std::string& file) {
  return context.site + "/wp-content/uploads/" + file;
}

Json RenderMedia(const MediaItem& item, const ShopContext& context, View view, bool withLinks) {
  const bool edit = view == View::Edit;
  const std::string id = std::to_string(item.id);
  const std::string source = UploadUrl(context, item.file);
  // The guid keeps the address of the upload, also when a scaled copy is shown.
  const std::string uploaded = item.originalImage.empty() ? source : UploadUrl(context, Folder(item.file) + item.originalImage);
  Json out = Json::object();
  out["id"] = item.id;
  out["date"] = context.Local(item.created);
  out["date_gmt"] = context.Gmt(item.created);
  out["guid"] = edit ? Json{{"rendered", uploaded}, {"raw", uploaded}} : Json{{"rendered", uploaded}};
  out["modified"] = context.Local(item.modified);
  out["modified_gmt"] = context.Gmt(item.modified);
  out["slug"] = item.slug;
  out["status"] = "inherit";
  out["type"] = "attachment";
  out["link"] = context.site + "/" + item.slug + "/";
  out["title"] = edit ? Json{{"raw", item.title}, {"rendered", item.title}} : Json{{"rendered", item.title}};
  out["author"] = 1;
  out["comment_status"] = "open";
  out["ping_status"] = "closed";
  out["template"] = "";
  out["meta"] = Json::array();
  if (edit) {
    out["permalink_template"] = context.site + "/?attachment_id=" + id;
    out["generated_slug"] = item.slug;
  }
  const std::string description = DescriptionHtml(item, context);
  out["description"] = edit ? Json{{"raw", ""}, {"rendered", description}} : Json{{"rendered", description}};
  out["caption"] = edit ? Json{{"raw", ""}, {"rendered", ""}} : Json{{"rendered", ""}};
  out["alt_text"] = "";
  out["media_type"] = item.mimeType.rfind("image/", 0) == 0 ? "image" : "file";
  out["mime_type"] = item.mimeType;
  out["media_details"] = MediaDetails(item, context);
  out["post"] = item.post ? Json(*item.post) : Json(nullptr);
  out["source_url"] = source;
  if (edit) out["missing_image_sizes"] = Json::array();
  if (withLinks) {
    const std::string self = context.WpUrl("/media/" + id);
    Json links =
        Links({{"self", self}, {"collection", context.WpUrl("/media")}, {"about", context.WpUrl("/types/attachment")}});
    links["author"] = Json::array({Json{{"embeddable", true}, {"href", context.WpUrl("/users/1")}}});
    links["replies"] = Json::array({Json{{"embeddable", true}, {"href", context.WpUrl("/comments?post=" + id)}}});
    if (edit) {
      links["wp:action-unfiltered-html"] = Json::array({Json{{"href", self}}});
      links["wp:action-assign-author"] = Json::array({Json{{"href", self}}});
      links["curies"] = Json::array({Json{{"name", "wp"}, {"href", "https://api.w.org/{rel}"}, {"templated", true}}});
    }
    out["_links"] = links;
  }
  return out;
}

MediaItem MediaFromSeed(const Json& seed, const ShopContext& context) {
  MediaItem item;
  item.id = seed.value("id", 0LL);
  item.file = seed.value("file", std::string());
  item.originalImage = seed.value("original_image", std::string());
  if (seed.contains("data_base64")) {
    item.bytes = DecodeBase64(seed["data_base64"].get<std::string>()).value_or("");
  }
  const std::string name = BaseName(item.file);
  item.title = seed.value("title", name.substr(0, name.rfind('.')));
  item.slug = seed.contains("slug") ? seed["slug"].get<std::string>()
                                    : UniqueAttachmentSlug(context.state, SanitizeTitle(item.title), item.id);
  const CheckedUpload checked = CheckUpload(name, item.bytes, false);
  item.mimeType = seed.value("mime_type", checked.mimeType.empty() ? std::string("image/jpeg") : checked.mimeType);
  if (checked.image) {
    item.width = checked.image->width;
    item.height = checked.image->height;
  }
  if (seed.contains("width")) item.width = seed["width"].get<int>();
  if (seed.contains("height")) item.height = seed["height"].get<int>();
  item.fileSize = seed.value("filesize", item.bytes.size());
  if (seed.contains("post") && seed["post"].is_number_integer()) item.post = seed["post"].get<long long>();
  item.created = SeedTime(seed, "date", context, context.now);
  item.modified = SeedTime(seed, "modified", context, item.created);
  return item;
}

void AddMediaRoutes(Router& router) {
  router.Add("GET", R"(/wp/v2/media)",
             WithListOrderRules(PagingRules(), {"author", "date", "id", "include", "modified", "parent", "relevance",
                                                "slug", "include_slugs", "title"}),
             ListMedia);
  router.Add("POST", R"(/wp/v2/media)", {}, UploadMedia);
  router.Add("GET", R"(/wp/v2/media/(\d+))", {}, GetMedia);
  router.Add("DELETE", R"(/wp/v2/media/(\d+))", {Rule("force", ParamRule::Type::Boolean)}, DeleteMedia);
}

}  // namespace testshop
