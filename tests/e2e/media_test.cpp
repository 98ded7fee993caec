// PICSUpl, PICSUplALL and PICSDelALL through the real brixolt against the
// test shop's media library.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "job_writer.h"
#include "support/jpeg.h"
#include "support/picture_files.h"
#include "support/process.h"
#include "testshop/testshop.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::ReadAll;
using testsupport::WriteAll;
using Strings = std::vector<std::string>;

std::string Jpeg(unsigned char shade) { return testsupport::MakeJpeg({16, 16, shade}); }

testshop::Json Item(long long id, const std::string& file, const std::string& modified = "2019-05-03T14:22:10") {
  return {{"id", id}, {"file", file}, {"modified", modified}, {"width", 16}, {"height", 16}};
}

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Seed({});  // no placeholder picture
    shop.Start();
  }
  void Seed(std::vector<testshop::Json> media) {
    testshop::Json data = testshop::Json::object();
    data["media"] = testshop::Json::array();
    for (auto& item : media) data["media"].push_back(std::move(item));
    shop.Seed(data);
  }

  std::string Picture(const std::string& name, unsigned char shade = 128) {
    WriteAll(pictures.File(name), Jpeg(shade));
    return pictures.File(name);
  }

  testsupport::ProgramResult Brixolt(const std::string& what, const std::string& list,
                                     const std::string& interruptAt = "") {
    const auto& o = shop.GetOptions();
    const std::string job = folder.File("auftrag.txt");
    // UTF-8 with byte-order mark, one of the encodings Korvanel may write.
    WriteAll(job, std::string(jobwriter::kUtf8Bom) + jobwriter::KeyLinesText({shop.WpBase(), o.wpUser, password, what, outcome}) +
                      jobwriter::TextBlock(list));
    testsupport::ProgramRun run;
    run.program = testsupport::BinaryPath("brixolt");
    run.arguments = {"-fn:=" + job};
    run.interruptWhenErrorShows = interruptAt;
    return testsupport::Run(run);
  }

  // Method and target of every request that changes the library.
  Strings Writes() const {
    Strings writes;
    for (const auto& request : shop.Log()) {
      if (request.method != "GET") writes.push_back(request.method + " " + request.target);
    }
    return writes;
  }
  // The name each item was uploaded under, as the shop shows it: the
  // original of a scaled-down picture, else its file, else (a TIFF) its address.
  Strings Names() const {
    Strings names;
    for (const auto& media : shop.Media()) {
      const auto& details = media.at("media_details");
      std::string name = details.contains("original_image") ? details.at("original_image").get<std::string>()
                         : details.contains("file")         ? details.at("file").get<std::string>()
                                                            : media.at("source_url").get<std::string>();
      names.push_back(name.substr(name.rfind('/') + 1));
    }
    return names;
  }
  Strings Files() const {
    Strings files;
    for (const auto& media : shop.Media()) files.push_back(media.at("media_details").at("file").get<std::string>());
    return files;
  }

  testshop::TestShop shop;
  std::string password = shop.GetOptions().applicationPassword;
  testsupport::TempFolder folder;
  testsupport::TempFolder pictures;
  std::string outcome = folder.File("ergebnis.txt");
};

TEST_F(MediaTest, UploadsOnlyWhatIsNewerThanTheShopsCopyToTheSecond) {
  Seed({Item(30, "2026/12/4711.jpg")});
  const std::string path = Picture("4711.jpg");

  auto result = Brixolt("PICSUpl", "|" + path + ">2019-05-03 14:22:10\r\n");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  EXPECT_TRUE(Writes().empty());

  result = Brixolt("PICSUpl", "|" + path + ">2019-05-03 14:22:11\r\n");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  EXPECT_EQ(Writes(), (Strings{"DELETE /wp-json/wp/v2/media/30?force=true", "POST /wp-json/wp/v2/media"}));
  const auto log = shop.Log();
  const auto& upload = log.back();
  EXPECT_EQ(upload.Header("Content-Disposition"), Strings{"attachment; filename=4711.jpg"});
  EXPECT_EQ(upload.Header("Content-Type"), Strings{"text/plain; charset=ISO-8859-1"});
  EXPECT_EQ(upload.body, ReadAll(path));
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_THAT(Files()[0], testing::EndsWith("/4711.jpg"));
  EXPECT_THAT(result.standardError, HasSubstr("Einlesen der Bildinfos\n"));
  EXPECT_THAT(result.standardError, HasSubstr("upload: 4711.jpg\n"));
}

TEST_F(MediaTest, PicturesTheShopRenamesOrScalesAreFoundAgainOnTheNextRun) {
  std::vector<std::string> paths = {Picture("4711.JPG"), Picture("M\xC3\xBCller Wei\xC3\x9F" "burgunder.jpg"),
                                    Picture("Rot & Wei\xC3\x9F.jpg"), Picture("Winzer's Best.jpg"),
                                    Picture("wein.2019.jpg"), Picture("foto-scaled.jpg")};
  const std::string big = pictures.File("zz9003.jpg");
  WriteAll(big, testsupport::MakeJpeg({3000, 2000, 90}));
  const std::string tiff = pictures.File("4712.TIF");
  WriteAll(tiff, testsupport::Tiff(folder.File("scratch.tif"), false));
  paths.push_back(big);
  paths.push_back(tiff);
  const auto listAt = [&paths](const std::string& time) {
    std::string list;
    for (const auto& path : paths) list += "|" + path + ">" + time + "\r\n";
    return list;
  };

  auto result = Brixolt("PICSUpl", listAt("2019-05-03 14:22:10"));
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  const Strings stored = {"4711.jpg",      "Mueller-Weissburgunder.jpg", "Rot-Weiss.jpg", "Winzers-Best.jpg",
                          "wein.2019.jpg", "foto-scaled-1.jpg",          "zz9003.jpg",    "4712.tif"};
  EXPECT_EQ(Names(), stored);
  const testshop::Json scaled = shop.Media()[6].at("media_details");
  EXPECT_THAT(scaled.at("file").get<std::string>(), testing::EndsWith("/zz9003-scaled.jpg"));
  EXPECT_EQ(scaled.at("width"), 2560);
  EXPECT_FALSE(shop.Media()[7].at("media_details").contains("file"));

  // Nothing is newer: nothing is uploaded or deleted.
  shop.ClearLog();
  result = Brixolt("PICSUpl", listAt("2019-05-03 14:22:10"));
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  EXPECT_TRUE(Writes().empty());

  // Newer pictures replace the shop's under the same names.
  shop.ClearLog();
  result = Brixolt("PICSUpl", listAt("2099-01-01 00:00:00"));
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Writes().size(), 2 * paths.size());
  Strings names = Names();
  std::sort(names.begin(), names.end());
  Strings sorted = stored;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);

  result = Brixolt("PICSDelALL", listAt("2019-05-03 14:22:10"));
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_TRUE(Names().empty());
}

TEST_F(MediaTest, AnUploadDeletesTheNameAndItsNumberedCopiesFirst) {
  Seed({Item(30, "2026/11/4711.jpg"), Item(31, "2026/11/4711-1.jpg"), Item(32, "2026/12/4711-3.jpg"),
        Item(33, "2026/12/4711-5.jpg"), Item(34, "2026/12/4712.jpg"), Item(35, "2026/12/4711-1.png")});
  const auto result = Brixolt("PICSUplALL", "|" + Picture("4711.jpg") + ">2026-12-24 10:00:00");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Writes(), (Strings{"DELETE /wp-json/wp/v2/media/30?force=true", "DELETE /wp-json/wp/v2/media/31?force=true",
                               "DELETE /wp-json/wp/v2/media/32?force=true", "POST /wp-json/wp/v2/media"}));
  Strings files = Files();
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ((Strings{files.begin(), files.begin() + 3}),
            (Strings{"2026/12/4711-5.jpg", "2026/12/4712.jpg", "2026/12/4711-1.png"}));
  EXPECT_THAT(files[3], testing::EndsWith("/4711.jpg"));
}

TEST_F(MediaTest, AFailedPictureIsReportedAndTheRunGoesOn) {
  const std::string png = pictures.File("4711.png");
  WriteAll(png, Jpeg(10));
  const std::string missing = pictures.File("4712.jpg");
  const std::string good = Picture("M\xC3\xBCller-Wei\xC3\x9F.jpg");
  const std::string list = Picture("4710.jpg") + ">2026-12-24 10:00:00" +  // before the first "|": no entry
                           "|" + png + ">2026-12-24 10:00:00\r\n" + "|" + missing + ">2026-12-24 10:00:00\r\n" +
                           "||" + good + ">kein Datum\r\n" + "|\"" + good + "\">2026-12-24 10:00:00\r\n";
  const auto result = Brixolt("PICSUpl", list);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  EXPECT_THAT(result.standardError, HasSubstr("Fehler bei : " + png + "\n"));
  EXPECT_THAT(result.standardError, HasSubstr("Fehler bei : " + missing + "\n"));
  EXPECT_THAT(result.standardError, HasSubstr("Fehler bei : " + good + "\n"));
  EXPECT_EQ(Writes(), Strings{"POST /wp-json/wp/v2/media"});
  const auto log = shop.Log();
  EXPECT_EQ(log.back().Header("Content-Disposition"), Strings{"attachment; filename=Mueller-Weiss.jpg"});
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(MediaTest, ALibraryOfAHundredIsReadToItsEndWithoutError) {
  std::vector<testshop::Json> items;
  for (int i = 0; i < 100; ++i) items.push_back(Item(100 + i, "2026/12/" + std::to_string(5000 + i) + ".jpg"));
  Seed(std::move(items));
  const auto result = Brixolt("PICSUpl", "|" + Picture("5099.jpg") + ">2019-05-03 14:22:10");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  Strings reads;
  for (const auto& request : shop.Log()) reads.push_back(request.method + " " + request.target);
  EXPECT_EQ(reads, (Strings{"GET /wp-json/wp/v2/media?per_page=100&page=1&orderby=id&order=desc",
                            "GET /wp-json/wp/v2/media?per_page=100&page=2&orderby=id&order=desc"}));
}

TEST_F(MediaTest, AWrongPasswordChangesNothingAndEndsWithError) {
  Seed({Item(30, "2026/12/4711.jpg")});
  password = "falsch";
  for (const std::string what : {"PICSUpl", "PICSDelALL"}) {
    const auto result = Brixolt(what, "|" + Picture("4711.jpg") + ">2026-12-24 10:00:00");
    EXPECT_EQ(result.exitCode, 1) << what;
    EXPECT_EQ(ReadAll(outcome), "ERROR\r\n") << what;
    EXPECT_THAT(result.standardError, HasSubstr("incorrect_password")) << what;
  }
  EXPECT_TRUE(Writes().empty());
}

TEST_F(MediaTest, DeletionTakesTheNameAndItsFirstCopyAndStopsAtAnEmptyPath) {
  Seed({Item(30, "2026/12/4711.jpg"), Item(31, "2026/12/4711-1.jpg"), Item(32, "2026/12/4711-2.jpg"),
        Item(33, "2026/12/4712.jpg"), Item(34, "2026/12/4713.jpg"), Item(35, "2026/12/4714.jpg")});
  const std::string list = "C:\\Bilder\\4714.jpg>2019-05-03 14:22:10"  // before the first "|": no entry
                           "|C:\\Bilder\\4711.jpg>2019-05-03 14:22:10\r\n"
                           "||\"C:\\Bilder\\4712.jpg\"\r\n"
                           "|>2019-05-03 14:22:10\r\n"
                           "|C:\\Bilder\\4713.jpg>2019-05-03 14:22:10\r\n";
  const auto result = Brixolt("PICSDelALL", list);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  EXPECT_EQ(Writes(), (Strings{"DELETE /wp-json/wp/v2/media/30?force=true", "DELETE /wp-json/wp/v2/media/31?force=true",
                               "DELETE /wp-json/wp/v2/media/33?force=true"}));
  EXPECT_EQ(Files(), (Strings{"2026/12/4711-2.jpg", "2026/12/4713.jpg", "2026/12/4714.jpg"}));
}

TEST_F(MediaTest, CtrlCBetweenPicturesEndsWithErrorAbgebrochen) {
  // The shop holds the first upload's answer back: the interrupt arrives
  // during it and is seen before the next picture is looked at.
  shop.InjectFault({"POST", "/wp-json/wp/v2/media", testshop::Fault::Slow(std::chrono::milliseconds(1500))});
  std::string list;
  for (const char* name : {"4711.jpg", "4712.jpg", "4713.jpg"}) list += "|" + Picture(name) + ">2026-12-24 10:00:00";
  const auto result = Brixolt("PICSUpl", list, "upload: 4711.jpg");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(outcome), "ERROR abgebrochen\r\n");
  EXPECT_THAT(result.standardError, HasSubstr("ERROR ABBRUCH"));
  EXPECT_THAT(result.standardError, Not(HasSubstr("upload: 4712.jpg")));
  EXPECT_EQ(Writes(), (Strings{"POST /wp-json/wp/v2/media"}));
}

}  // namespace
