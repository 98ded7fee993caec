#include "brixolt/woocommerce/media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "brixolt/Rest2U.h"
#include "brixolt/woocommerce/response_check.h"
#include "platform/paths.h"
#include "support/fake_transport.h"
#include "support/fake_window.h"
#include "support/jpeg.h"
#include "support/process.h"

namespace brixolt {
namespace {

using Strings = std::vector<std::string>;

TEST(PictureListEntries, CutsAtEveryBarAndSkipsTheTextBeforeTheFirst) {
  const struct {
    std::string list;
    Strings entries;
  } cases[] = {
      {"", {}},
      {"C:\\Bilder\\4711.jpg>2019-05-03 14:22:10", {}},
      {"|", {}},
      {"vorne|a|b", {"a", "b"}},
      {"|a|b|", {"a", "b"}},
      {"|a||b", {"a", "", "b"}},
      {"||", {""}},
      {"\r\n|a>1\r\n|b>2\r\n", {"a>1\r\n", "b>2\r\n"}},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureListEntries(c.list), c.entries) << c.list;
}

TEST(CutEntry, SplitsPathAndTimeAndThePathHelperFindsTheName) {
  const struct {
    std::string entry, path, timestamp, folder, name;
  } cases[] = {
      {"C:\\Bilder\\4711.jpg>2019-05-03 14:22:10", "C:\\Bilder\\4711.jpg", "2019-05-03 14:22:10", "C:\\Bilder\\",
       "4711.jpg"},
      {"/tmp/bilder/4711.jpg>2019-05-03 14:22:10\r\n", "/tmp/bilder/4711.jpg", "2019-05-03 14:22:10\r\n",
       "/tmp/bilder/", "4711.jpg"},
      {"D:4711.jpg>t>rest", "D:4711.jpg", "t", "D:", "4711.jpg"},
      {"\\\\server\\bilder/M\xC3\xBCller.jpg", "\\\\server\\bilder/M\xC3\xBCller.jpg", "", "\\\\server\\bilder/",
       "M\xC3\xBCller.jpg"},
      {">2019-05-03 14:22:10", "", "2019-05-03 14:22:10", "", ""},
      {"4711.jpg>", "4711.jpg", "", "", "4711.jpg"},
  };
  for (const auto& c : cases) {
    const PictureEntry entry = CutEntry(c.entry);
    EXPECT_EQ(entry.path, c.path);
    EXPECT_EQ(entry.timestamp, c.timestamp);
    const platform::PathParts parts = platform::SplitPath(entry.path);
    EXPECT_EQ(parts.folder, c.folder) << c.entry;
    EXPECT_EQ(parts.name, c.name) << c.entry;
  }
}

TEST(DatumUmstellen, TakesTheSixNumbersByPosition) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"2019-05-03 14:22:10", "03.05.2019 14:22:10"},
      {"2019/05/03T14.22.10,123\r\n", "03.05.2019 14:22:10"},
      {"'2019-05-03 14:22:10'", "03.05.2019 14:22:10"},
      {"\"2019\"-05-03 14:22:10", "03.05.2019 14:22:10"},
      {"2019-05-03", "03.05.2019 ::"},
      {"", ".. ::"},
  };
  for (const auto& c : cases) EXPECT_EQ(DatumUmstellen(c.text), c.expected) << c.text;
}

TEST(ReadDatumZeit, ReadsOnlyRealDatesAndTimes) {
  const auto at = [](const std::string& text) { return ReadDatumZeit(text); };
  EXPECT_EQ(at("01.01.1970 00:00:00"), 0);
  EXPECT_EQ(at("03.05.2019 14:22:10"), 1556893330);
  EXPECT_EQ(at("29.02.2024 23:59:59"), 1709251199);
  EXPECT_EQ(*at("03.05.2019 14:22:11") - *at("03.05.2019 14:22:10"), 1);
  EXPECT_EQ(*at("01.01.2020 00:00:00") - *at("31.12.2019 23:59:59"), 1);
  for (const std::string bad : {"29.02.2023 10:00:00", "31.04.2019 10:00:00", "03.13.2019 10:00:00",
                                "00.05.2019 10:00:00", "03.05.2019 24:00:00", "03.05.2019 14:60:10",
                                "03.05.0000 14:22:10", "03.05.2019 ::", ".. ::", "0a.05.2019 14:22:10",
                                "03.05.2019 14:22: 1", "03.05.2019 14:22:10 "}) {
    EXPECT_FALSE(at(bad)) << bad;
  }
}

TEST(IsDue, ComparesTheShopsLastChangeWithTheListAtTheSecond) {
  const long long listTime = *ReadDatumZeit(DatumUmstellen("2019-05-03 14:22:10"));
  const struct {
    std::string modified;
    bool due;
  } cases[] = {
      {"2019-05-03T14:22:10", false}, {"2019-05-03T14:22:09", true}, {"2019-05-03T14:22:11", false},
      {"2020-01-01T00:00:00", false}, {"", true},                    {"gestern", true},
  };
  for (const auto& c : cases) {
    TWPPic pic;
    pic.modified = c.modified;
    EXPECT_EQ(IsDue(&pic, listTime), c.due) << c.modified;
  }
  EXPECT_TRUE(IsDue(nullptr, listTime));
}

std::unique_ptr<TWPAllPics> Library(const std::string& json) {
  auto table = std::make_unique<TWPAllPics>();
  const auto list = platform::ParseJson(json);
  for (const auto& media : list->elements()) {
    ++table->total;
    JsonToBild(media, *table, table->total);
  }
  return table;
}

TEST(JsonToBild, FillsARowAndLeavesWhatIsMissingEmpty) {
  const auto table = Library(R"([
    {"id":21,"date":"2026-12-12T13:40:49","guid":{"rendered":"http:\/\/s\/4711.jpg"},"modified":"2026-12-12T13:40:50",
     "slug":"4711","link":"http:\/\/s\/4711\/","media_details":{"width":120,"height":80,"file":"2026\/12\/4711.jpg"},
     "post":null,"source_url":"http:\/\/s\/u\/4711.jpg"},
    {"id":22,"media_details":[],"guid":"x"}])");
  const TWPPic& full = table->pic[1];
  EXPECT_EQ(full.id, "21");
  EXPECT_EQ(full.filename, "2026/12/4711.jpg");
  EXPECT_EQ(full.width, "120");
  EXPECT_EQ(full.height, "80");
  EXPECT_EQ(full.guid, "http://s/4711.jpg");
  EXPECT_EQ(full.post, "null");
  EXPECT_EQ(full.modified, "2026-12-12T13:40:50");
  EXPECT_EQ(full.link, "http://s/4711/");
  const TWPPic& sparse = table->pic[2];
  EXPECT_EQ(sparse.id, "22");
  EXPECT_EQ(sparse.filename, "");
  EXPECT_EQ(sparse.guid, "");
  EXPECT_EQ(sparse.modified, "");
}

TEST(SucheBild, ComparesTheNameTheItemWasUploadedUnderExactly) {
  const auto table = Library(R"([{"id":1,"media_details":{"file":"woocommerce-placeholder.png"}},
    {"id":2,"media_details":{"file":"2026\/12\/4711.jpg"}},{"id":3,"media_details":{"file":"4711.jpg"}},
    {"id":4,"media_details":{"file":"2026\/11\/4711-1.jpg"}},
    {"id":5,"media_details":{"file":"2026\/12\/zz9003-1-scaled.jpg","original_image":"zz9003-1.jpg"}},
    {"id":6,"media_details":{"file":"2026\/12\/zz9004-scaled.jpg","original_image":false}},
    {"id":7,"media_details":{"filesize":4096,"sizes":{}},"source_url":"http:\/\/s\/wp-content\/uploads\/2026\/12\/4711.tif"},
    {"id":8,"media_details":{}}])");
  const struct {
    std::string name;
    int row;  // 0: not found
  } cases[] = {
      {"4711.jpg", 2},      {"4711-1.jpg", 4},         {"woocommerce-placeholder.png", 1},
      {"zz9003-1.jpg", 5},  {"zz9003-1-scaled.jpg", 0}, {"zz9004-scaled.jpg", 6},
      {"4711.tif", 7},      {"4711.JPG", 0},           {"12/4711.jpg", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    TWPPic found;
    found.id = "alt";
    int row = -1;
    EXPECT_EQ(SucheBild(c.name, *table, found, row), c.row != 0) << c.name;
    EXPECT_EQ(row, c.row != 0 ? c.row : -1) << c.name;
    EXPECT_EQ(found.id, c.row != 0 ? std::to_string(c.row) : "") << c.name;
  }
}

// ---- the runs, against a scripted shop

std::string SmallJpeg() { return testsupport::MakeJpeg({8, 8, 96}); }

const char* kDeleted = R"({"deleted":true,"previous":{"id":1}})";

class PictureRuns : public ::testing::Test {
 protected:
  PictureRuns() {
    form.ShopGes.host = "http://127.0.0.1:9/wp-json/wp/v2";
    form.ShopGes.fn = folder.File("ergebnis.txt");
  }
  ~PictureRuns() override { std::filesystem::current_path(startFolder); }

  std::vector<std::string> Urls() const {
    std::vector<std::string> urls;
    for (const auto& r : transport.requests) urls.push_back(r.method + " " + r.url.substr(32));
    return urls;
  }

  std::filesystem::path startFolder = std::filesystem::current_path();
  testsupport::TempFolder folder;
  testsupport::FakeWindow window;
  testsupport::FakeTransport transport;
  TForm17 form{window, transport, ""};
};

TEST_F(PictureRuns, ReadsTheLibraryUntilAPageIsNotFullAndTakesThePageAfterTheEndAsTheEnd) {
  std::string hundred = "[";
  for (int i = 1; i <= 100; ++i) {
    hundred += (i > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"media_details":{"file":")" +
               std::to_string(i) + R"(.jpg"}})";
  }
  transport.Answer(200, hundred + "]");
  transport.Answer(400, R"({"code":"rest_post_invalid_page_number","message":"x","data":{"status":400}})");
  auto table = std::make_unique<TWPAllPics>();
  for (int page = 1; page <= 5; ++page) {
    const ShopResult read = WooGetBilder(form.access(), form.ShopGes, *table, page);
    EXPECT_TRUE(read.Accepted());
    EXPECT_FALSE(read.status.has_value());  // the page past the end is no error
  }
  EXPECT_EQ(Urls(), (Strings{"GET /media?per_page=100&page=1&orderby=id&order=desc",
                             "GET /media?per_page=100&page=2&orderby=id&order=desc"}));
  EXPECT_EQ(table->total, 100);
  EXPECT_EQ(table->pic[100].filename, "100.jpg");

  transport.Answer(401, R"({"code":"incorrect_password","message":"x","data":{"status":401}})");
  auto refused = std::make_unique<TWPAllPics>();
  const ShopResult read = WooGetBilder(form.access(), form.ShopGes, *refused, 1);
  EXPECT_FALSE(read.Accepted());
  ASSERT_TRUE(read.status.has_value());
  EXPECT_EQ(refused->total, 0);
}

TEST_F(PictureRuns, DeletesTheNameAndItsFourCopiesWherePresent) {
  const auto table = Library(R"([{"id":7,"media_details":{"file":"2026\/12\/4711.jpg"}},
    {"id":8,"media_details":{"file":"2026\/12\/4711-2.jpg"}},{"id":9,"media_details":{"file":"4711-4.jpg"}},
    {"id":10,"media_details":{"file":"4712.jpg"}},{"id":11,"media_details":{"file":"4711.png"}}])");
  for (int i = 0; i < 8; ++i) transport.Answer(200, kDeleted);
  WooDelAlteBilder(form.access(), form, form.ShopGes, "4711.jpg", *table);
  EXPECT_EQ(Urls(), (Strings{"DELETE /media/7?force=true", "DELETE /media/8?force=true", "DELETE /media/9?force=true"}));
  EXPECT_EQ(window.statuses, (Strings{"Löschen der alten Bilder", "Lösche 4711.jpg", "Lösche 4711-1.jpg",
                                      "Lösche 4711-2.jpg", "Lösche 4711-3.jpg", "Lösche 4711-4.jpg"}));

  // Every kind of picture has its copies; the name is looked up once.
  transport.requests.clear();
  window.statuses.clear();
  WooDelAlteBilder(form.access(), form, form.ShopGes, "4711.png", *table);
  EXPECT_EQ(Urls(), Strings{"DELETE /media/11?force=true"});
  EXPECT_EQ(window.statuses.back(), "Lösche 4711-4.png");
}

TEST_F(PictureRuns, DeletionRunTakesNameAndFirstCopyAndStopsAtAnEmptyPath) {
  const auto table = Library(R"([{"id":7,"media_details":{"file":"4711.jpg"}},
    {"id":8,"media_details":{"file":"4711-1.jpg"}},{"id":9,"media_details":{"file":"4711-2.jpg"}},
    {"id":10,"media_details":{"file":"4712.jpg"}},{"id":11,"media_details":{"file":"4713.jpg"}}])");
  for (int i = 0; i < 8; ++i) transport.Answer(200, kDeleted);
  form.ShopGes.Page = "C:\\B\\4713.jpg>x|C:\\B\\4711.JPG>2019-05-03 14:22:10||\"C:\\B\\4712.jpg\"\r\n|>|/b/4713.jpg";
  WooDelAlleBilder(form.access(), form, form.ShopGes, *table);
  EXPECT_EQ(Urls(), (Strings{"DELETE /media/7?force=true", "DELETE /media/8?force=true", "DELETE /media/10?force=true"}));
  EXPECT_EQ(window.progressMax, 5);
  EXPECT_EQ(window.progressPosition, 4);
}

// The pictures stay in the shop: that must not end "OK". The run tries the
// others all the same; a picture already gone (a list naming it twice) is
// no refusal.
TEST_F(PictureRuns, ARefusedDeletionIsAnErrorAndTheRunGoesOn) {
  const auto table = Library(R"([{"id":7,"media_details":{"file":"4711.jpg"}},
    {"id":8,"media_details":{"file":"4711-1.jpg"}},{"id":10,"media_details":{"file":"4712.jpg"}}])");
  const char* const refusal = R"({"code":"rest_cannot_delete","message":"Nein","data":{"status":401}})";
  transport.Answer(401, refusal);
  transport.Answer(200, kDeleted);
  transport.Answer(200, kDeleted);
  transport.Answer(403, R"({"code":"rest_cannot_delete","message":"Nicht deins","data":{"status":403}})");
  transport.Answer(404, R"({"code":"rest_post_invalid_id","message":"weg","data":{"status":404}})");
  form.ShopGes.Page = "|C:\\B\\4711.jpg>x|C:\\B\\4712.jpg>x|C:\\B\\4711.jpg>x";
  WooDelAlleBilder(form.access(), form, form.ShopGes, *table);
  EXPECT_EQ(Urls(), (Strings{"DELETE /media/7?force=true", "DELETE /media/8?force=true", "DELETE /media/10?force=true",
                             "DELETE /media/7?force=true", "DELETE /media/8?force=true"}));
  const std::string hint = CredentialsHint(*platform::ParseJson(refusal));
  ASSERT_FALSE(hint.empty());
  EXPECT_NE(std::find(window.statuses.begin(), window.statuses.end(),
                      std::string("ERROR Löschen von 4711.jpg abgelehnt: ") + refusal + hint),
            window.statuses.end());
  EXPECT_EQ(form.LHinw.Text(),
            "ERROR Der Shop hat 2 von 5 Löschungen abgelehnt, zuletzt bei 4711.jpg: "
            R"({"code":"rest_cannot_delete","message":"Nicht deins","data":{"status":403}})");
}

TEST_F(PictureRuns, UploadsDuePicturesAndGoesOnAfterAFailedOne) {
  const std::string jpeg = SmallJpeg();
  testsupport::WriteAll(folder.File("4711.jpg"), jpeg);
  testsupport::WriteAll(folder.File("4712.jpg"), jpeg);
  testsupport::WriteAll(folder.File("4713.png"), jpeg);
  testsupport::WriteAll(folder.File("4715.jpg"), jpeg);
  const auto table = Library(R"([{"id":7,"modified":"2019-05-03T14:22:10","media_details":{"file":"4712.jpg"}}])");
  const std::string f = folder.path() + "/";
  form.ShopGes.Page = "|" + f + "4711.jpg>2019-05-03 14:22:10\r\n" +  // not in the shop: uploaded
                      "|" + f + "4712.jpg>2019-05-03 14:22:10\r\n" +  // same second: current
                      "|" + f + "4713.png>2019-05-03 14:22:10\r\n" +  // no picture the box shows
                      "|" + f + "4714.jpg>2019-05-03 14:22:10\r\n" +  // missing file
                      "|" + f + "4715.jpg>kein Datum\r\n" +           // no time: skipped
                      "|" + f + "4715.jpg>2019-05-03 14:22:10\r\n";   // answer without link
  transport.Answer(201, R"({"id":30,"link":"http:\/\/s\/4711\/"})");
  transport.Answer(201, R"({"id":31})");
  WooPostBilder(form.access(), form, form.ShopGes, *table);

  EXPECT_EQ(Urls(), (Strings{"POST /media", "POST /media"}));
  const auto& upload = transport.requests[0];
  EXPECT_EQ(upload.body, jpeg);
  EXPECT_EQ(upload.headers[0], (std::pair<std::string, std::string>{"Content-Type", "text/plain; charset=ISO-8859-1"}));
  EXPECT_EQ(upload.headers[1], (std::pair<std::string, std::string>{"Content-Disposition", "attachment; filename=4711.jpg"}));
  EXPECT_EQ(transport.requests[1].headers[1].second, "attachment; filename=4715.jpg");

  Strings failures;
  for (const auto& s : window.statuses) {
    if (s.starts_with("Fehler bei : ")) failures.push_back(s.substr(13));
  }
  EXPECT_EQ(failures, (Strings{f + "4713.png", f + "4714.jpg", f + "4715.jpg", "attachment; filename=4715.jpg"}));
  EXPECT_EQ(window.pictures, (Strings{f + "4711.jpg", f + "4715.jpg"}));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder.path()));
  EXPECT_EQ(window.progressMax, 6);
}

TEST_F(PictureRuns, LooksForAndSendsTheNameTheShopStores) {
  const std::string jpeg = SmallJpeg();
  testsupport::WriteAll(folder.File("4716 Sp\xC3\xA4tlese.JPG"), jpeg);
  testsupport::WriteAll(folder.File("Rot & Wei\xC3\x9F.JPG"), jpeg);
  const auto table = Library(R"([
    {"id":7,"modified":"2019-05-03T14:22:10",
     "media_details":{"file":"2026\/12\/4716-Spaetlese-scaled.jpg","original_image":"4716-Spaetlese.jpg"}},
    {"id":8,"modified":"2019-05-03T14:22:10","media_details":{"file":"2026\/12\/Rot-Weiss-1.jpg"}}])");
  const std::string f = folder.path() + "/";
  form.ShopGes.Page = "|" + f + "4716 Sp\xC3\xA4tlese.JPG>2019-05-03 14:22:10" +  // the shop's copy is current
                      "|" + f + "Rot & Wei\xC3\x9F.JPG>2019-05-03 14:22:10";      // only a copy in the shop
  transport.Answer(200, kDeleted);
  transport.Answer(201, R"({"id":30,"link":"http:\/\/s\/rot-weiss\/"})");
  WooPostBilder(form.access(), form, form.ShopGes, *table);

  EXPECT_EQ(Urls(), (Strings{"DELETE /media/8?force=true", "POST /media"}));
  EXPECT_EQ(transport.requests[1].headers[1].second, "attachment; filename=Rot-Weiss.jpg");
  const Strings lookedFor(window.statuses.end() - 7, window.statuses.end() - 1);
  EXPECT_EQ(lookedFor, (Strings{"Löschen der alten Bilder", "Lösche Rot-Weiss.jpg", "Lösche Rot-Weiss-1.jpg",
                                "Lösche Rot-Weiss-2.jpg", "Lösche Rot-Weiss-3.jpg", "Lösche Rot-Weiss-4.jpg"}));
  EXPECT_EQ(window.statuses.back(), "upload: Rot & Wei\xC3\x9F.JPG");
}

TEST_F(PictureRuns, ARefusedUploadIsAnErrorAndTheCancelEndsTheRun) {
  const std::string jpeg = SmallJpeg();
  testsupport::WriteAll(folder.File("4711.jpg"), jpeg);
  const auto table = std::make_unique<TWPAllPics>();
  const std::string entry = "|" + folder.File("4711.jpg") + ">2019-05-03 14:22:10";
  form.ShopGes.Page = entry + entry;
  transport.Answer(401, R"({"code":"rest_cannot_create","message":"x","data":{"status":401}})");
  window.cancelAtStatus = "upload: 4711.jpg";
  form.FormCreate();
  try {
    WooPostBilder(form.access(), form, form.ShopGes, *table);
    FAIL() << "the cancel must end the program";
  } catch (const ProgramEnd&) {
  }
  EXPECT_NE(std::find(window.kinds.begin(), window.kinds.end(), StatusKind::Error), window.kinds.end());
  EXPECT_EQ(transport.requests.size(), 1u);
  EXPECT_EQ(testsupport::ReadAll(form.ShopGes.fn), "ERROR abgebrochen\r\n");
}

}  // namespace
}  // namespace brixolt
