// What kind of picture a file holds, as WordPress's real-type check sees it.
#pragma once

#include <optional>
#include <string>

namespace testshop {

struct ImageInfo {
  std::string mimeType;           // image/jpeg, image/png, image/gif, image/bmp, image/webp, image/tiff
  std::optional<int> width, height;  // read for JPEG and PNG
};

// nullopt when the bytes are no picture of a known kind.
std::optional<ImageInfo> ReadImageInfo(const std::string& bytes);

}  // namespace testshop
