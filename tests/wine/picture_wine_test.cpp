// The picture check and picture box of the Windows build (WIC for raster
// pictures, GDI for metafiles) under Wine, on the same kinds of files as
// the Linux check's tests.
#include <gtest/gtest.h>

#include <sstream>

#include "support/picture_files.h"
#include "support/jpeg.h"
#include "support/process.h"
#include "wine_session.h"

namespace {

struct Case {
  std::string name;
  std::string bytes;
  bool expected;
};

TEST(PictureCheckUnderWine, TakesEveryKindAndRefusesOtherContent) {
  testsupport::TempFolder folder;
  const std::string jpeg = testsupport::MakeJpeg({48, 48, 7, true, false});
  const std::string text = "Dies ist kein Bild.\r\n";
  const std::vector<Case> cases{
      {"photo.jpg", jpeg, true},
      {"PHOTO.JPEG", testsupport::MakeJpeg({48, 48, 7, true, true}), true},
      {"logo.gif", testsupport::Gif(1), true},
      {"animation.gif", testsupport::Gif(3), true},
      {"scan.tif", testsupport::Tiff(folder.File("scratch"), false), true},
      {"tiled.TIFF", testsupport::Tiff(folder.File("scratch"), true), true},
      {"bitmap.bmp", testsupport::Bmp(), true},
      {"icon.ico", testsupport::Ico(false), true},
      {"icon-png.ico", testsupport::Ico(true), true},
      {"drawing.emf", testsupport::Emf(), true},
      {"placeable.wmf", testsupport::Wmf(true), true},
      {"plain.wmf", testsupport::Wmf(false), true},
      {"Bild für Größe.jpg", jpeg, true},
      {"png.jpg", testsupport::Png(), false},
      {"jpeg.gif", jpeg, false},
      {"jpeg.bmp", jpeg, false},
      {"text.jpeg", text, false},
      {"text.wmf", text, false},
      {"wmf.emf", testsupport::Wmf(true), false},
      {"gif.tif", testsupport::Gif(1), false},
      {"empty.jpg", "", false},
      {"half.emf", testsupport::Cut(testsupport::Emf(), 0.9), false},
      {"picture.png", testsupport::Png(), false},
  };
  std::vector<std::string> arguments;
  for (const Case& c : cases) {
    testsupport::WriteAll(folder.File(c.name), c.bytes);
    arguments.push_back(winetest::WinPath(folder.File(c.name)));
  }
  winetest::WineRun run{winetest::WindowsHelper("picture_check"), arguments};
  const auto result = winetest::RunWine(run);
  ASSERT_EQ(result.exitCode, 0) << result.standardError;

  std::istringstream lines(result.standardOutput);
  for (const Case& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << c.name;
    const std::string expected = c.expected ? "1" : "0";
    // The box loads exactly what the check accepts.
    EXPECT_EQ(line, c.name + "\t" + expected + "\t" + expected);
  }
}

}  // namespace
