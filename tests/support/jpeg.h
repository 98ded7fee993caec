// Small JPEG pictures made on the spot, for tests that need real ones.
#pragma once

#include <string>

namespace testsupport {

struct JpegSpec {
  unsigned width = 16;
  unsigned height = 16;
  unsigned char shade = 128;  // the grey of a plain picture; the seed of noise
  bool noise = false;         // coloured noise: large coded data, hardly compressed
  bool progressive = false;
  // Smooth shades with a little grain (noise is ignored): compresses about as
  // a camera's photo does, 4000 x 3000 giving about 5 MB.
  bool photo = false;
};

std::string MakeJpeg(const JpegSpec& wanted = {});

}  // namespace testsupport
