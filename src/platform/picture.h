// Whether the picture box can show a file: the same question on every
// system (picture_posix.cpp decodes with the libraries, picture_win32.cpp
// with the system's own decoders). Only reads the file; nothing is printed,
// whatever the file holds.
#pragma once

#include <string>

namespace platform {

// True when the extension is one of jpg, jpeg, gif, bmp, ico, emf, wmf, tif,
// tiff (any letter case) and the content really is a picture of that kind.
// Path is UTF-8. A missing file, a folder, an empty, cut-off or damaged file
// gives false.
bool CanShowPicture(const std::string& path);

}  // namespace platform
