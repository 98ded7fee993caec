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


#include "support/jpeg.h"
#include "support/picture_files.h"

namespace {

namespace fs = std::filesystem;

// ---- pictures made on the spot ---------------------------------------------

std::string Jpeg(bool progressive) { return testsupport::MakeJpeg({48, 48, 7, true, progressive}); }

using testsupport::Bmp;
using testsupport::Cut;
using testsupport::Emf;
using testsupport::Gif;
using testsupport::Ico;
using testsupport::Png;
using testsupport::Tiff;
using testsupport::Wmf;

std::string Patch(std::string bytes, std::size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

// Little-endian, as the picture headers store their numbers.
std::string Word32(std::uint32_t value) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift & 0xFF);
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
