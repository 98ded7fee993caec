#include "platform/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <tiffio.h>

#include "support/jpeg.h"

namespace {

namespace fs = std::filesystem;

// ---- pictures made on the spot ---------------------------------------------

// Noise, so the coded data is large enough to be cut in the middle.
unsigned char Noise(unsigned x, unsigned y, unsigned channel) {
  return static_cast<unsigned char>((x * 73u + y * 151u + channel * 37u) * 2654435761u >> 24);
}

std::string Jpeg(bool progressive) { return testsupport::MakeJpeg({48, 48, 7, true, progressive}); }

int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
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

std::string ReadAll(const fs::path& path) {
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

void Le16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void Le32(std::string& out, std::uint32_t value) {
  Le16(out, value & 0xFFFF);
  Le16(out, value >> 16);
}

std::string InfoHeader(std::int32_t width, std::int32_t height, unsigned bits) {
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

std::string Patch(std::string bytes, std::size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

std::string Word32(std::uint32_t value) {
  std::string out;
  Le32(out, value);
  return out;
}

// ---- fixture ---------------------------------------------------------------

struct Case {
  std::string name;
  std::string bytes;
  bool expected;
};

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("picture_test_" + std::to_string(random()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string Put(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / fs::path(std::u8string(name.begin(), name.end()));
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Utf8(path);
  }

  static std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
  }

  // The answer, and that no library printed anything on the way.
  static void ExpectAnswer(const std::string& path, bool expected, const std::string& label) {
    ::testing::internal::CaptureStderr();
    const bool shown = platform::CanShowPicture(path);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, expected) << label;
    EXPECT_EQ(printed, "") << label;
  }

  void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases) ExpectAnswer(Put(c.name, c.bytes), c.expected, c.name);
  }

  fs::path folder_;
};

TEST_F(PictureTest, ShowsEachKindWhateverTheCaseOfItsExtension) {
  const std::string jpeg = Jpeg(false);
  const std::string gif = Gif(1);
  const std::string tiff = Tiff(folder_ / "scratch", false);
  Run({
      {"photo.jpg", jpeg, true},
      {"PHOTO.JPG", jpeg, true},
      {"photo.Jpeg", jpeg, true},
      {"progressive.jpeg", Jpeg(true), true},
      {"logo.gif", gif, true},
      {"LOGO.GIF", gif, true},
      {"animation.gif", Gif(3), true},
      {"scan.tif", tiff, true},
      {"SCAN.TIFF", tiff, true},
      {"tiled.tiff", Tiff(folder_ / "scratch", true), true},
      {"bitmap.bmp", Bmp(), true},
      {"BITMAP.BMP", Bmp(), true},
      {"icon.ico", Ico(false), true},
      {"ICON.ICO", Ico(true), true},
      {"drawing.emf", Emf(), true},
      {"DRAWING.EMF", Emf(), true},
      {"placeable.wmf", Wmf(true), true},
      {"PLAIN.WMF", Wmf(false), true},
      {"Bild für Größe ä.jpg", jpeg, true},
      {"archive.v2.gif", gif, true},
  });
}

TEST_F(PictureTest, RefusesContentOfAnotherKind) {
  const std::string jpeg = Jpeg(false);
  const std::string text = "Dies ist kein Bild.\r\n";
  Run({
      {"png.jpg", Png(), false},
      {"text.jpeg", text, false},
      {"jpeg.gif", jpeg, false},
      {"text.gif", text, false},
      {"jpeg.bmp", jpeg, false},
      {"icon.bmp", Ico(false), false},
      {"bitmap.ico", Bmp(), false},
      {"png.ico", Png(), false},
      {"wmf.emf", Wmf(true), false},
      {"emf.wmf", Emf(), false},
      {"text.wmf", text, false},
      {"gif.tif", Gif(1), false},
      {"bitmap.tiff", Bmp(), false},
  });
}

TEST_F(PictureTest, RefusesEmptyCutOffAndGarbageFiles) {
  std::string garbage(4096, '\0');
  std::mt19937 random(7);
  for (char& c : garbage) c = static_cast<char>(random());
  const std::string jpeg = Jpeg(false);
  const std::string progressive = Jpeg(true);
  const std::string gif = Gif(2);
  const std::string tiff = Tiff(folder_ / "scratch", false);
  Run({
      {"empty.jpg", "", false},
      {"empty.wmf", "", false},
      {"half.jpg", Cut(jpeg, 0.6), false},
      {"half-progressive.jpg", Cut(progressive, 0.6), false},
      {"header-only.jpg", jpeg.substr(0, 20), false},
      {"half.gif", Cut(gif, 0.6), false},
      {"no-trailer.gif", gif.substr(0, gif.size() - 1), false},
      {"half.tif", Cut(tiff, 0.5), false},
      {"start.tif", tiff.substr(0, 8), false},
      {"half.bmp", Cut(Bmp(), 0.8), false},
      {"half.ico", Cut(Ico(false), 0.8), false},
      {"half.emf", Cut(Emf(), 0.9), false},
      {"half.wmf", Cut(Wmf(true), 0.9), false},
      {"garbage.jpg", "\xFF\xD8\xFF" + garbage, false},
      {"garbage.gif", "GIF89a" + garbage, false},
      {"garbage.tif", std::string("II*\0", 4) + garbage, false},
      {"garbage.bmp", "BM" + garbage, false},
      {"garbage.ico", garbage, false},
  });
}

TEST_F(PictureTest, RefusesDamagedHeadersAndData) {
  const std::string bmp = Bmp();
  const std::string ico = Ico(false);
  const std::string emf = Emf();
  const std::string wmf = Wmf(true);
  const std::string jpeg = Jpeg(false);
  const std::size_t frameHeight = jpeg.find("\xFF\xC0") + 5;
  // The library writes the strips first and the directory after them.
  const std::string tiff = Tiff(folder_ / "scratch", false);
  Run({
      {"taller-than-data.jpg", Patch(jpeg, frameHeight, std::string("\0\x60", 2)), false},
      {"scrambled-strip.tif", Patch(tiff, 8, std::string(32, '\xFF')), false},
      {"pixels-beyond-end.bmp", Patch(bmp, 10, Word32(static_cast<std::uint32_t>(bmp.size()))), false},
      {"pixels-inside-header.bmp", Patch(bmp, 10, Word32(20)), false},
      {"header-size.bmp", Patch(bmp, 14, Word32(20)), false},
      {"zero-width.bmp", Patch(bmp, 18, Word32(0)), false},
      {"zero-height.bmp", Patch(bmp, 22, Word32(0)), false},
      {"huge-height.bmp", Patch(bmp, 22, Word32(60000)), false},
      {"two-planes.bmp", Patch(bmp, 26, "\x02"), false},
      {"seven-bits.bmp", Patch(bmp, 28, "\x07"), false},
      {"top-down.bmp", Patch(bmp, 22, Word32(static_cast<std::uint32_t>(-2))), true},
      {"reserved.ico", Patch(ico, 0, "\x01"), false},
      {"cursor.ico", Patch(ico, 2, "\x02"), false},
      {"no-entries.ico", Patch(ico, 4, std::string("\0", 1)), false},
      {"entry-too-long.ico", Patch(ico, 14, Word32(static_cast<std::uint32_t>(ico.size()))), false},
      {"entry-in-directory.ico", Patch(ico, 18, Word32(6)), false},
      {"entry-not-image.ico", Patch(ico, 22, Word32(7)), false},
      {"record-type.emf", Patch(emf, 0, "\x02"), false},
      {"signature.emf", Patch(emf, 40, "XEMF"), false},
      {"size-beyond-end.emf", Patch(emf, 48, Word32(static_cast<std::uint32_t>(emf.size() + 4))), false},
      {"no-end-record.emf", Patch(emf, 88, "\x0D"), false},
      {"checksum.wmf", Patch(wmf, 20, std::string("\0\0", 2)), false},
      {"header-words.wmf", Patch(wmf, 24, "\x08"), false},
      {"kind.wmf", Patch(wmf, 22, "\x03"), false},
      {"record-beyond-end.wmf", Patch(wmf, 40, Word32(500)), false},
  });
}

TEST_F(PictureTest, RefusesWhatIsNoPictureFile) {
  const std::string jpeg = Jpeg(false);
  fs::create_directories(folder_ / "folder.jpg");
  ExpectAnswer(Utf8(folder_ / "folder.jpg"), false, "folder");
  ExpectAnswer(Utf8(folder_ / "missing.jpg"), false, "missing file");
  ExpectAnswer("", false, "empty path");
  Run({
      {"picture.png", Png(), false},
      {"photo.png", jpeg, false},
      {"jpg", jpeg, false},
      {"photo.jpg.txt", jpeg, false},
  });
}

}  // namespace
