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

// Stores the file in this month's folder under a free name and adds the
// attachment; returns its id.
long long StoreUpload(ShopContext& context, const CheckedUpload& upload, std::string bytes,
                      std::optional<long long> post);

// wp_unique_post_slug() for an attachment: unique among all posts.
std::string UniqueAttachmentSlug(const ShopState& state, const std::string& slug, long long self);

}  // namespace testshop
