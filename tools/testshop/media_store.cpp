#include "testshop/media_store.h"

#include "testshop/testshop.h"
#include "testshop/wp_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

namespace testshop {
namespace {

const std::map<std::string, std::string>& AllowedTypes() {
  static const std::map<std::string, std::string> types = {
      {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"}, {"gif", "image/gif"},
      {"png", "image/png"}, {"bmp", "image/bmp"}, {"tiff", "image/tiff"}, {"tif", "image/tiff"},
      {"webp", "image/webp"}, {"ico", "image/x-icon"}, {"heic", "image/heic"},
      {"txt", "text/plain"}, {"asc", "text/plain"}, {"srt", "text/plain"}, {"csv", "text/csv"},
      {"tsv", "text/tab-separated-values"}, {"ics", "text/calendar"}, {"rtx", "text/richtext"},
      {"css", "text/css"}, {"htm", "text/html"}, {"html", "text/html"}, {"vtt", "text/vtt"},
      {"pdf", "application/pdf"}, {"doc", "application/msword"}, {"rtf", "application/rtf"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"odt", "application/vnd.oasis.opendocument.text"}, {"zip", "application/zip"},
      {"gz", "application/x-gzip"}, {"mp3", "audio/mpeg"}, {"wav", "audio/wav"}, {"ogg", "audio/ogg"},
      {"mp4", "video/mp4"}, {"mov", "video/quicktime"}, {"webm", "video/webm"},
  };
  return types;
}

const std::map<std::string, std::string>& PictureExtensions() {
  static const std::map<std::string, std::string> extensions = {
      {"image/jpeg", "jpg"}, {"image/png", "png"}, {"image/gif", "gif"},
      {"image/bmp", "bmp"},  {"image/tiff", "tif"}, {"image/webp", "webp"}};
  return extensions;
}

bool FileTaken(const ShopState& state, const std::string& file) {
  return std::any_of(state.media.begin(), state.media.end(), [&](const MediaItem& m) { return HoldsFile(m, file); });
}

// A name such as 4711-300x200.jpg or 4711-scaled.jpg could be taken for a
// resized copy: it always gets a number.
bool LooksResized(const std::string& stem) {
  static const std::regex resized(R"(-(?:\d+x\d+|scaled|rotated)$)");
  return !stem.empty() && std::regex_search(stem, resized);
}

constexpr int kBigImageThreshold = 2560;

bool PostSlugTaken(const ShopState& state, const std::string& slug, long long self) {
  for (const auto& p : state.products) {
    if (p.slug == slug && p.id != self) return true;
  }
  for (const auto& p : state.pages) {
    if (p.slug == slug && p.id != self) return true;
  }
  for (const auto& m : state.media) {
    if (m.slug == slug && m.id != self) return true;
  }
  return false;
}

}  // namespace

CheckedUpload CheckUpload(const std::string& fileName, const std::string& bytes, bool picturesOnly) {
  static const std::string kRefused = "Sorry, you are not allowed to upload this file type.";
  CheckedUpload upload;
  upload.fileName = SanitizeFileName(fileName);
  const std::size_t dot = upload.fileName.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : ToLowerAscii(upload.fileName.substr(dot + 1));
  const auto type = AllowedTypes().find(extension);
  if (type == AllowedTypes().end() || (picturesOnly && type->second.rfind("image/", 0) != 0)) {
    upload.error = kRefused;
    return upload;
  }
  upload.mimeType = type->second;
  if (upload.mimeType.rfind("image/", 0) != 0) return upload;
  upload.image = ReadImageInfo(bytes);
  if (!upload.image) {
    // Not a picture the real-type check knows: refused, except the kinds it cannot read.
    if (upload.mimeType != "image/x-icon" && upload.mimeType != "image/heic") upload.error = kRefused;
    return upload;
  }
  if (upload.image->mimeType != upload.mimeType) {
    const auto corrected = PictureExtensions().find(upload.image->mimeType);
    if (corrected != PictureExtensions().end()) {
      upload.fileName = upload.fileName.substr(0, dot + 1) + corrected->second;
      upload.mimeType = upload.image->mimeType;
    }
  }
  return upload;
}

std::string UniqueAttachmentSlug(const ShopState& state, const std::string& slug, long long self) {
  if (!PostSlugTaken(state, slug, self)) return slug;
  for (int number = 2;; ++number) {
    const std::string candidate = slug + "-" + std::to_string(number);
    if (!PostSlugTaken(state, candidate, self)) return candidate;
  }
}

bool HoldsFile(const MediaItem& item, const std::string& file) {
  if (item.file == file) return true;
  if (item.originalImage.empty()) return false;
  const std::size_t slash = item.file.rfind('/');
  return (slash == std::string::npos ? "" : item.file.substr(0, slash + 1)) + item.originalImage == file;
}

long long StoreUpload(ShopContext& context, const CheckedUpload& upload, std::string bytes,
                      std::optional<long long> post, Title title) {
  ShopState& state = context.state;
  const std::string folder = UploadFolder(context.now, context.options.utcOffsetMinutes);
  const std::size_t dot = upload.fileName.rfind('.');
  const std::string stem = dot == std::string::npos ? upload.fileName : upload.fileName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : ToLowerAscii(upload.fileName.substr(dot));
  int number = LooksResized(stem) ? 1 : 0;
  const auto numbered = [&] { return stem + (number == 0 ? "" : "-" + std::to_string(number)) + extension; };
  while (FileTaken(state, folder + "/" + numbered())) ++number;
  const std::string name = numbered();
  MediaItem item;
  item.id = state.NewPostId();
  item.created = item.modified = context.now;
  item.file = folder + "/" + name;
  item.title = title == Title::WithExtension ? name : name.substr(0, name.size() - extension.size());
  item.slug = UniqueAttachmentSlug(state, SanitizeTitle(item.title), item.id);
  item.mimeType = upload.mimeType;
  if (upload.image) {
    item.width = upload.image->width;
    item.height = upload.image->height;
  }
  // WordPress keeps the upload and shows a copy scaled to fit 2560 x 2560;
  // PNGs stay as they are.
  if (item.width && item.height && item.mimeType != "image/png" &&
      (*item.width > kBigImageThreshold || *item.height > kBigImageThreshold)) {
    const double ratio = std::min(static_cast<double>(kBigImageThreshold) / *item.width,
                                  static_cast<double>(kBigImageThreshold) / *item.height);
    item.originalImage = name;
    item.originalWidth = item.width;
    item.originalHeight = item.height;
    item.width = std::max(1, static_cast<int>(std::lround(*item.width * ratio)));
    item.height = std::max(1, static_cast<int>(std::lround(*item.height * ratio)));
    item.file = folder + "/" + name.substr(0, name.size() - extension.size()) + "-scaled" + extension;
  }
  item.fileSize = bytes.size();
  item.post = post;
  item.bytes = std::move(bytes);
  state.media.push_back(std::move(item));
  return state.media.back().id;
}

}  // namespace testshop
