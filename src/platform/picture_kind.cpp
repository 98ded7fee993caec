#include "platform/picture_kind.h"

#include "platform/paths.h"

namespace platform {

std::optional<PictureKind> PictureKindOf(const std::string& path) {
  const std::string name = SplitPath(path).name;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == "jpg" || extension == "jpeg") return PictureKind::Jpeg;
  if (extension == "gif") return PictureKind::Gif;
  if (extension == "bmp") return PictureKind::Bmp;
  if (extension == "ico") return PictureKind::Ico;
  if (extension == "emf") return PictureKind::Emf;
  if (extension == "wmf") return PictureKind::Wmf;
  if (extension == "tif" || extension == "tiff") return PictureKind::Tiff;
  return std::nullopt;
}

}  // namespace platform
