// Pictures for the Windows windows: the system's decoders (WIC) for raster
// files, GDI's metafile functions for emf and wmf.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A picture made ready for one box: a raster picture already scaled to the
// box and laid over its background, or a metafile that scales as it plays.
class BoxPicture {
 public:
  BoxPicture(HBITMAP bitmap, HENHMETAFILE metafile) : bitmap_(bitmap), metafile_(metafile) {}
  ~BoxPicture();
  BoxPicture(const BoxPicture&) = delete;
  BoxPicture& operator=(const BoxPicture&) = delete;

  // Fills the whole rectangle: the picture is stretched, not kept in shape.
  void Paint(HDC dc, const RECT& box) const;

 private:
  HBITMAP bitmap_;
  HENHMETAFILE metafile_;
};

// Null when the file is not a picture the box can show (see CanShowPicture).
std::unique_ptr<BoxPicture> LoadBoxPicture(const std::string& path, int width, int height, COLORREF background);

// The frames of an animated GIF kept as a resource of the program, each a
// whole picture, with the delay between them.
struct Animation {
  std::vector<HBITMAP> frames;
  int width = 0;
  int height = 0;
  int delayMs = 100;
  ~Animation();
};
std::unique_ptr<Animation> LoadAnimationResource(HINSTANCE instance, int resourceId, COLORREF background);

}  // namespace platform
