#include "support/jpeg.h"

#include <cstdio>  // before jpeglib.h, which needs FILE and size_t
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testsupport {
namespace {

void PhotoRow(const JpegSpec& wanted, unsigned y, unsigned& state, std::vector<unsigned char>& row) {
  const unsigned width = wanted.width;
  const unsigned height = wanted.height;
  for (unsigned x = 0; x < width; ++x) {
    state = state * 1103515245u + 12345u;
    const unsigned grain = (state >> 16) % 24;
    row[x * 3] = static_cast<unsigned char>((x * 255 / width + grain + wanted.shade * 40u) & 0xFF);
    row[x * 3 + 1] = static_cast<unsigned char>((y * 255 / height + grain) & 0xFF);
    row[x * 3 + 2] = static_cast<unsigned char>(((x + y) * 128 / (width + height) + grain * 2) & 0xFF);
  }
}

}  // namespace

std::string MakeJpeg(const JpegSpec& wanted) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = wanted.width;
  info.image_height = wanted.height;
  const bool colour = wanted.noise || wanted.photo;
  info.input_components = colour ? 3 : 1;
  info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, wanted.photo ? 92 : 90, TRUE);
  if (wanted.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(wanted.width) * static_cast<unsigned>(info.input_components),
                                 wanted.shade);
  unsigned state = wanted.shade + 1u;
  while (info.next_scanline < info.image_height) {
    if (wanted.photo) {
      PhotoRow(wanted, info.next_scanline, state, row);
    } else if (wanted.noise) {
      for (unsigned char& value : row) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<unsigned char>(state >> 24);
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

}  // namespace testsupport
