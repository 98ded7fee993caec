// A merchant's shop after a few years: more than 500 products and pictures,
// more than 100 categories. Every list is read to its end, so nothing the
// shop holds is made twice or left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "job_writer.h"
#include "support/jpeg.h"
#include "support/shop_job.h"

namespace {

using jobwriter::Article;
using testshop::Json;
using Strings = std::vector<std::string>;

std::string Numbered(const char* format, int i) {
  char text[32];
  std::snprintf(text, sizeof text, format, i);
  return text;
}

class BigShopTest : public testsupport::ShopJobTest {
 protected:
  testsupport::ProgramResult Upload(const std::vector<Article>& articles) {
    WriteJob("artikel1.txt", {shop.WcBase(), ConsumerKey(), ConsumerSecret(), "PRODAnl",
                              jobwriter::ArticleBlocks(articles)});
    return Brixolt(folder.File("artikel|||.txt"));
  }

  testsupport::ProgramResult Pictures(const std::string& what, const std::string& list) {
    const auto& o = shop.GetOptions();
    return Brixolt(WriteJob("bilder.txt", {shop.WpBase(), o.wpUser, o.applicationPassword, what,
                                          jobwriter::TextBlock(list)}));
  }

  Strings Requests(const std::string& method, const std::string& prefix) const {
    Strings found;
    for (const auto& r : shop.Log()) {
      if (r.method == method && r.target.starts_with(prefix)) found.push_back(r.target);
    }
    return found;
  }

  static Article Wine(const std::string& anr, const std::string& main, const std::string& sub) {
    Article a;
    a.pANR = anr;
    a.pname = "Wein " + anr;
    a.pPreis = "9.90";
    a.pHKat = main;
    a.pKat = sub;
    return a;
  }
};

TEST_F(BigShopTest, ProductsBeyondTheFifthPageAreFoundAndCleanedUp) {
  Json seed = Json::parse(R"({"categories":[{"id":15,"name":"Unkategorisiert"},{"id":16,"name":"Wein"},
                                             {"id":17,"name":"Rotwein","parent":16}],"products":[]})");
  std::vector<Article> articles;
  for (int i = 1; i <= 520; ++i) {
    const std::string anr = Numbered("P%04d", i);
    seed["products"].push_back({{"id", 1000 + i}, {"name", "Wein " + anr}, {"sku", anr}, {"categories", {{{"id", 17}}}}});
    if (i > 20) articles.push_back(Wine(anr, "Wein", "Rotwein"));  // the job no longer names the oldest 20
  }
  shop.Seed(seed);
  const auto result = Upload(articles);
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Outcome(), "OK\r\n");
  EXPECT_EQ(Requests("GET", "/wp-json/wc/v3/products?").size(), 6u);
  EXPECT_TRUE(Requests("POST", "/wp-json/wc/v3/products").empty());
  EXPECT_EQ(Requests("DELETE", "/wp-json/wc/v3/products/").size(), 20u);
  EXPECT_EQ(Requests("PUT", "/wp-json/wc/v3/products/").size(), 500u);
  EXPECT_EQ(shop.Products().size(), 500u);
}

TEST_F(BigShopTest, CategoriesBeyondTheFirstPageAreNeitherMadeAgainNorLeftBehind) {
  Json seed = Json::parse(R"({"categories":[{"id":15,"name":"Unkategorisiert"}]})");
  for (int i = 1; i <= 132; ++i) {
    seed["categories"].push_back({{"id", 100 + i}, {"name", Numbered("K%03d", i)}, {"parent", 0}, {"menu_order", 0}});
  }
  shop.Seed(seed);
  // K120 and K125 stand on the second page of the shop's list (by name).
  const auto result = Upload({Wine("1", "K120", "K125"), Wine("2", "K001", "K002")});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Requests("GET", "/wp-json/wc/v3/products/categories").size(), 2u);
  EXPECT_TRUE(Requests("POST", "/wp-json/wc/v3/products/categories").empty());
  Strings names;
  for (const auto& c : shop.Categories()) names.push_back(c["name"]);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"K001", "K002", "K120", "K125", "Unkategorisiert"}));
}

TEST_F(BigShopTest, PicturesBeyondTheFifthPageAreFoundByUploadAndDeletion) {
  Json seed = Json::object();
  seed["media"] = Json::array();
  for (int i = 1; i <= 520; ++i) {
    seed["media"].push_back({{"id", 2000 + i}, {"file", Numbered("2026/12/%04d.jpg", i)},
                             {"modified", "2026-12-01T10:00:00"}, {"width", 16}, {"height", 16}});
  }
  shop.Seed(seed);
  // Newest first: 0001.jpg to 0020.jpg stand on the sixth page.
  const std::string picture = folder.File("0005.jpg");
  testsupport::WriteAll(picture, testsupport::MakeJpeg({16, 16, 90}));

  auto result = Pictures("PICSUpl", "|" + picture + ">2026-11-30 08:00:00");
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Requests("GET", "/wp-json/wp/v2/media").size(), 6u);
  EXPECT_TRUE(Requests("POST", "/wp-json/wp/v2/media").empty());  // the shop's copy is newer

  shop.ClearLog();
  result = Pictures("PICSDelALL", "|" + picture + ">2026-11-30 08:00:00");
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Outcome(), "OK\r\n");
  EXPECT_EQ(Requests("DELETE", "/wp-json/wp/v2/media/"), (Strings{"/wp-json/wp/v2/media/2005?force=true"}));
  EXPECT_EQ(shop.Media().size(), 519u);
}

}  // namespace
