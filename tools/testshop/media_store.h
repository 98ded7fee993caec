// Taking a file into the media library as WordPress does: the allowed types,
// the real-type check of pictures, year/month folders and unique names.
#pragma once

#include "testshop/image_info.h"
#include "testshop/rest.h"
#include "testshop/shop_state.h"

#include <optional>
#include <string>

namespace testshop {

struct CheckedUpload {
  std::string error;      // empty: accepted
  std::string fileName;   // sanitised, extension corrected for a picture of another kind
  std::string mimeType;
  std::optional<ImageInfo> image;
};

// `picturesOnly` narrows the types to those a product picture may have.
CheckedUpload CheckUpload(const std::string& fileName, const std::string& bytes, bool picturesOnly);

// Who names the attachment: the media upload takes the file name without
// its extension as title, WooCommerce's picture fetch the whole file name.
enum class Title { WithoutExtension, WithExtension };

// Stores the file in this month's folder under a free name (extension in
// lower case) and adds the attachment; a picture wider or higher than
// 2560 px (not a PNG) is kept as name-scaled.ext. Returns the id.
long long StoreUpload(ShopContext& context, const CheckedUpload& upload, std::string bytes,
                      std::optional<long long> post, Title title = Title::WithoutExtension);

// Whether the item keeps that file (folder and name) below uploads: the file
// it shows, or the upload of a scaled-down picture.
bool HoldsFile(const MediaItem& item, const std::string& file);

// wp_unique_post_slug() for an attachment: unique among all posts.
std::string UniqueAttachmentSlug(const ShopState& state, const std::string& slug, long long self);

}  // namespace testshop
