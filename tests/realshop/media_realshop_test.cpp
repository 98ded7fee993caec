// Pictures against a real shop: the names WordPress rewrites, a picture it
// scales down, a TIFF; repeated runs, a newer picture, PICSDelALL; and the
// product pictures of a catalogue upload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "real_shop_test.h"
#include "support/jpeg.h"
#include "support/picture_files.h"

namespace realshop {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr char kOld[] = ">2019-05-03 14:22:10";

class PicturesOnRealShop : public RealShopTest {
 protected:
  std::string Picture(const std::string& name, const std::string& bytes) {
    testsupport::WriteAll(pictures.File(name), bytes);
    return pictures.File(name);
  }

  static std::vector<Json> Media() { return Wp().All("/media"); }

  // The items that were not there before, by id.
  std::map<long long, Json> NewMedia() const {
    std::map<long long, Json> items;
    for (auto& item : Media()) {
      const long long id = item.at("id").get<long long>();
      if (!before_.contains(id)) items.emplace(id, item);
    }
    return items;
  }

  void SetUp() override {
    RealShopTest::SetUp();
    before_ = Ids(Media());
  }

  testsupport::TempFolder pictures;
  std::set<long long> before_;
};

TEST_F(PicturesOnRealShop, RenamedScaledAndTiffPicturesAreFoundAgainReplacedAndDeleted) {
  // Named as Windows cameras and merchants name them; WordPress stores each
  // under a cleaned name, the big one scaled down, the TIFF without a file.
  const std::vector<std::string> paths = {
      Picture("Gross 3000.jpg", testsupport::MakeJpeg({3000, 2000, 90, true})),
      Picture("4711.JPG", testsupport::MakeJpeg({400, 300, 20, true})),
      Picture("Müller Weißburgunder.jpg", testsupport::MakeJpeg({400, 300, 30, true})),
      Picture("Rot & Weiß.jpg", testsupport::MakeJpeg({400, 300, 40, true})),
      Picture("Winzer's Best.jpg", testsupport::MakeJpeg({400, 300, 50, true})),
      Picture("wein.2019.jpg", testsupport::MakeJpeg({400, 300, 60, true})),
      Picture("Etikett.tif", testsupport::Tiff(pictures.File("scratch.tif"), false)),
  };
  std::string list;
  for (const auto& path : paths) list += "|" + path + kOld + "\r\n";

  const JobRun first = WpJob("PICSUpl", list);
  EXPECT_EQ(first.run.exitCode, 0) << Describe(first);
  EXPECT_EQ(first.outcome, "OK\r\n") << Describe(first);
  EXPECT_THAT(first.run.standardError, Not(HasSubstr("Fehler bei")));
  const auto uploaded = NewMedia();
  EXPECT_EQ(uploaded.size(), paths.size());

  // The shop's copies are newer than the list: nothing to do.
  const JobRun second = WpJob("PICSUpl", list);
  EXPECT_EQ(second.outcome, "OK\r\n") << Describe(second);
  EXPECT_THAT(second.run.standardError, Not(HasSubstr("upload: ")));
  std::set<long long> firstIds, secondIds;
  for (const auto& [id, item] : uploaded) firstIds.insert(id);
  for (const auto& [id, item] : NewMedia()) secondIds.insert(id);
  EXPECT_EQ(secondIds, firstIds) << "the second run uploaded or deleted pictures";

  // A newer picture replaces the shop's copy: the same count, new bytes.
  const std::string newer = Picture("4711.JPG", testsupport::MakeJpeg({400, 300, 200, true}));
  const JobRun replace = WpJob("PICSUpl", "|" + newer + ">2030-01-01 00:00:00\r\n");
  EXPECT_EQ(replace.outcome, "OK\r\n") << Describe(replace);
  const auto replaced = NewMedia();
  EXPECT_EQ(replaced.size(), paths.size());
  int fresh = 0;
  for (const auto& [id, item] : replaced) {
    if (firstIds.contains(id)) continue;
    ++fresh;
    EXPECT_TRUE(Fetch(item.at("source_url").get<std::string>()).body == testsupport::ReadAll(newer))
        << item.at("source_url") << " is not the newer picture";
  }
  EXPECT_EQ(fresh, 1);

  const JobRun deleteAll = WpJob("PICSDelALL", list);
  EXPECT_EQ(deleteAll.outcome, "OK\r\n") << Describe(deleteAll);
  std::vector<std::string> left;
  for (const auto& [id, item] : NewMedia()) left.push_back(item.at("source_url").get<std::string>());
  EXPECT_THAT(left, testing::IsEmpty()) << "PICSDelALL left these";
}

TEST_F(PicturesOnRealShop, ProductPicturesCostNoNewMediaItemAfterTheFirstUpload) {
  std::vector<jobwriter::Article> articles;
  for (int i = 1; i <= 3; ++i) {
    const std::string name = "rs-flasche-" + std::to_string(i) + ".jpg";
    const std::string bytes = testsupport::MakeJpeg({800, 600, static_cast<unsigned char>(70 * i), true});
    const Answer media = Wp().Upload("/media", name, bytes, "image/jpeg");
    ASSERT_EQ(media.status, 201) << media.body.substr(0, 300);
    jobwriter::Article a;
    a.pANR = "RS-300" + std::to_string(i);
    a.pname = "Flasche " + std::to_string(i);
    a.pPreis = "9.90";
    a.pHKat = "Frankreich";
    a.pKat = "Rotwein";
    a.pic = media.json().at("source_url").get<std::string>();
    a.picPath = Picture(name, bytes) + kOld;
    articles.push_back(a);
  }
  std::size_t afterFirst = 0;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const JobRun job = ArticleJob(articles);
    EXPECT_EQ(job.outcome, "OK\r\n") << Describe(job);
    const std::size_t count = NewMedia().size();
    if (run == 1) afterFirst = count;
    EXPECT_EQ(count, afterFirst) << "media items made by run " << run;
    for (const auto& product : Wc().All("/products", "status=any")) {
      ASSERT_FALSE(product.at("images").empty()) << product.at("sku");
    }
  }
}

// A library of 520 items, the shop's newest first: the oldest pictures stand
// on the sixth page. An unchanged one is not uploaded again; PICSDelALL
// finds and deletes it.
TEST_F(PicturesOnRealShop, PicturesBeyondTheFifthPageAreFoundAgain) {
  const std::string bytes = testsupport::MakeJpeg({8, 8, 70});
  const std::string first = Picture("rs-page6-0001.jpg", bytes);
  for (int i = 1; i <= 520; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "rs-page6-%04d.jpg", i);
    const Answer made = Wp().Upload("/media", name, bytes, "image/jpeg");
    ASSERT_TRUE(made.ok()) << name << " " << made.status << " " << made.body.substr(0, 200);
  }
  ASSERT_GE(NewMedia().size(), 520u);

  const JobRun upload = WpJob("PICSUpl", "|" + first + kOld);
  EXPECT_EQ(upload.outcome, "OK\r\n") << Describe(upload);
  EXPECT_EQ(NewMedia().size(), 520u) << "the picture on the sixth page was uploaded again";

  const JobRun deletion = WpJob("PICSDelALL", "|" + first + kOld);
  EXPECT_EQ(deletion.outcome, "OK\r\n") << Describe(deletion);
  const auto left = NewMedia();
  EXPECT_EQ(left.size(), 519u);
  for (const auto& [id, item] : left) {
    EXPECT_FALSE(item.at("media_details").value("file", "").ends_with("/rs-page6-0001.jpg")) << id;
  }
}

}  // namespace
}  // namespace realshop