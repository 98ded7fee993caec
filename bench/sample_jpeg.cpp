// sample_jpeg FILE WIDTH HEIGHT [SEED]: writes a JPEG of coloured noise.
// Noise hardly compresses, so the size follows from the sides: 1500 x 1500
// gives about 2 MB. Serves the picture benchmark and the demo.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "Aufruf: sample_jpeg DATEI BREITE HOEHE [STARTWERT]\n");
    return 2;
  }
  const unsigned width = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  const unsigned height = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  unsigned state = argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 1u;
  if (width == 0 || height == 0 || width > 20000 || height > 20000) {
    std::fprintf(stderr, "Breite und Höhe: 1 bis 20000\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    for (unsigned char& value : row) {
      state = state * 1664525u + 1013904223u;  // a plain LCG is noise enough
      value = static_cast<unsigned char>(state >> 24);
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(out) == 0 ? 0 : 1;
}
