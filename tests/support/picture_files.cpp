#include "support/picture_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include <gif_lib.h>
#include <tiffio.h>

namespace testsupport {

namespace fs = std::filesystem;

static unsigned char Noise(unsigned x, unsigned y, unsigned channel) {
  return static_cast<unsigned char>((x * 73u + y * 151u + channel * 37u) * 2654435761u >> 24);
}

static int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data),
                                                   static_cast<std::size_t>(length));
  return length;
}

std::string Gif(int frames) {
  constexpr int kSide = 40;
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, AppendGif, &error);
  ColorMapObject* colours = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) {
    const auto value = static_cast<GifByteType>(i);
    colours->Colors[i] = GifColorType{value, static_cast<GifByteType>(255 - i), value};
  }
  EGifPutScreenDesc(gif, kSide, kSide, 8, 0, colours);
  std::vector<GifPixelType> row(kSide);
  for (int frame = 0; frame < frames; ++frame) {
    EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        row[static_cast<std::size_t>(x)] = Noise(unsigned(x), unsigned(y), unsigned(frame));
      }
      EGifPutLine(gif, row.data(), kSide);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(colours);
  return bytes;
}

static std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Tiff(const fs::path& scratch, bool tiled) {
  constexpr std::uint32_t kSide = 32;
  TIFF* tiff = TIFFOpen(scratch.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  std::vector<unsigned char> pixels(kSide * kSide * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = Noise(unsigned(i / 3 % kSide), unsigned(i / 3 / kSide), unsigned(i % 3));
  }
  if (tiled) {
    constexpr std::uint32_t kTile = 16;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
    std::vector<unsigned char> tile(kTile * kTile * 3);
    for (std::uint32_t ty = 0; ty < kSide; ty += kTile) {
      for (std::uint32_t tx = 0; tx < kSide; tx += kTile) {
        for (std::uint32_t y = 0; y < kTile; ++y) {
          std::copy_n(&pixels[((ty + y) * kSide + tx) * 3], kTile * 3, &tile[y * kTile * 3]);
        }
        TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
      }
    }
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    for (std::uint32_t y = 0; y < kSide; ++y) TIFFWriteScanline(tiff, &pixels[y * kSide * 3], y, 0);
  }
  TIFFClose(tiff);
  std::string bytes = ReadAll(scratch);
  fs::remove(scratch);
  return bytes;
}

static void Le16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

static void Le32(std::string& out, std::uint32_t value) {
  Le16(out, value & 0xFFFF);
  Le16(out, value >> 16);
}

static std::string InfoHeader(std::int32_t width, std::int32_t height, unsigned bits) {
  std::string out;
  Le32(out, 40);
  Le32(out, static_cast<std::uint32_t>(width));
  Le32(out, static_cast<std::uint32_t>(height));
  Le16(out, 1);     // planes
  Le16(out, bits);
  Le32(out, 0);     // uncompressed
  for (int i = 0; i < 5; ++i) Le32(out, 0);  // image size, resolution, colours
  return out;
}

// 3 x 2 pixels, 24 bits: rows padded to 12 bytes.
std::string Bmp() {
  const std::string info = InfoHeader(3, 2, 24);
  const std::string pixels(2 * 12, '\x7F');
  std::string out = "BM";
  Le32(out, static_cast<std::uint32_t>(14 + info.size() + pixels.size()));
  Le32(out, 0);
  Le32(out, static_cast<std::uint32_t>(14 + info.size()));
  return out + info + pixels;
}

std::string Png() {
  std::string out("\x89PNG\r\n\x1A\n", 8);
  out += std::string("\0\0\0\x0DIHDR\0\0\0\x02\0\0\0\x02\x08\x06\0\0\0\x72\xB6\x0D\x24", 25);
  out += std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  return out;
}

// One icon of 2 x 2 pixels, 32 bits (the height counts colour and mask
// rows), and optionally a second one stored as PNG.
std::string Ico(bool withPng) {
  const std::string dib = InfoHeader(2, 4, 32) + std::string(2 * 2 * 4, '\x40') + std::string(2 * 4, '\0');
  const std::string png = Png();
  const unsigned count = withPng ? 2 : 1;
  std::string out;
  Le16(out, 0);
  Le16(out, 1);
  Le16(out, count);
  std::uint32_t offset = 6 + 16 * count;
  const auto entry = [&](const std::string& image) {
    out += std::string("\x02\x02\0\0", 4);
    Le16(out, 1);
    Le16(out, 32);
    Le32(out, static_cast<std::uint32_t>(image.size()));
    Le32(out, offset);
    offset += static_cast<std::uint32_t>(image.size());
  };
  entry(dib);
  if (withPng) entry(png);
  out += dib;
  if (withPng) out += png;
  return out;
}

// Header record (88 bytes) and the end-of-file record.
std::string Emf() {
  std::string out;
  Le32(out, 1);
  Le32(out, 88);
  for (std::uint32_t v : {0u, 0u, 99u, 99u, 0u, 0u, 2600u, 2600u}) Le32(out, v);  // bounds, frame
  Le32(out, 0x464D4520);
  Le32(out, 0x10000);
  Le32(out, 88 + 20);  // whole size
  Le32(out, 2);        // records
  Le16(out, 1);
  Le16(out, 0);
  for (std::uint32_t v : {0u, 0u, 0u, 1024u, 768u, 320u, 240u}) Le32(out, v);
  Le32(out, 14);
  Le32(out, 20);
  Le32(out, 0);
  Le32(out, 16);
  Le32(out, 20);
  return out;
}

// A window-extent record and the end record, optionally behind the
// placeable header with its checksum.
std::string Wmf(bool placeable) {
  std::string out;
  if (placeable) {
    Le32(out, 0x9AC6CDD7);
    for (unsigned v : {0u, 0u, 0u, 100u, 100u, 1440u, 0u, 0u}) Le16(out, v);
    unsigned checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2) {
      checksum ^= static_cast<unsigned char>(out[i]) | static_cast<unsigned char>(out[i + 1]) << 8;
    }
    Le16(out, checksum);
  }
  Le16(out, 1);
  Le16(out, 9);
  Le16(out, 0x0300);
  Le32(out, 9 + 5 + 3);
  Le16(out, 0);
  Le32(out, 5);
  Le16(out, 0);
  Le32(out, 5);
  Le16(out, 0x020C);
  Le16(out, 100);
  Le16(out, 100);
  Le32(out, 3);
  Le16(out, 0);
  return out;
}

std::string Cut(const std::string& bytes, double keep) {
  return bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep));
}

}  // namespace testsupport
