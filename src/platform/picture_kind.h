// Which kind of picture a file name promises: the picture box takes its
// decoder from the extension.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class PictureKind { Jpeg, Gif, Bmp, Ico, Emf, Wmf, Tiff };

// By the extension, in any letter case; nothing for any other extension.
std::optional<PictureKind> PictureKindOf(const std::string& path);

}  // namespace platform
