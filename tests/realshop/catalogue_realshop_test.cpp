// The catalogue upload against a real shop: repeated runs, products the
// shop made in bulk, and sub-category names the shop cleans up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "real_shop_test.h"

namespace realshop {
namespace {

using jobwriter::Article;

Article Wine(const std::string& anr, const std::string& main, const std::string& sub) {
  Article a;
  a.pANR = anr;
  a.pname = "Wein " + anr;
  a.pbesch = "Trocken, kräftig.";
  a.pPreis = "12.50";
  a.pHKat = main;
  a.pKat = sub;
  a.HKPOS = "1";
  a.KPOS = "2";
  return a;
}

std::string Numbered(const char* prefix, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%03d", prefix, n);
  return text;
}

class CatalogueOnRealShop : public RealShopTest {
 protected:
  static std::vector<Json> Products() { return Wc().All("/products", "status=any"); }

  static std::map<std::string, Json> BySku(const std::vector<Json>& products) {
    std::map<std::string, Json> bySku;
    for (const auto& p : products) bySku.emplace(p.value("sku", ""), p);
    return bySku;
  }

  static Json CategoryNamed(const std::string& name) {
    for (const auto& c : Wc().All("/products/categories")) {
      if (c.at("name") == name) return c;
    }
    return nullptr;
  }

  // Every article of the job is in the shop exactly once, as one product
  // with its sku, name and price, in one category; and nothing else is.
  static void ExpectCatalogueIs(const std::vector<Article>& articles) {
    const auto products = Products();
    std::vector<std::string> unnamed, missing, notUpdated;
    std::set<std::string> skus;
    for (const auto& p : products) {
      const std::string sku = p.value("sku", "");
      skus.insert(sku);
      const bool named = std::any_of(articles.begin(), articles.end(), [&](const Article& a) { return a.pANR == sku; });
      if (!named) unnamed.push_back(std::to_string(p.at("id").get<long long>()) + " " + p.value("name", "") + " sku \"" + sku + "\"");
    }
    const auto bySku = BySku(products);
    for (const Article& a : articles) {
      const auto found = bySku.find(a.pANR);
      if (found == bySku.end()) {
        missing.push_back(a.pANR);
      } else if (found->second.at("name") != a.pname || found->second.at("regular_price") != a.pPreis ||
                 found->second.at("categories").size() != 1) {
        notUpdated.push_back(a.pANR);
      }
    }
    EXPECT_EQ(skus.size(), products.size()) << "one sku on two products";
    EXPECT_THAT(unnamed, testing::IsEmpty()) << "products the job does not name (orphans, stale)";
    EXPECT_THAT(missing, testing::IsEmpty()) << "articles without a product";
    EXPECT_THAT(notUpdated, testing::IsEmpty()) << "products the upload missed (name, price or category not set)";
  }

  void ExpectOk(const JobRun& job, const std::string& what) {
    EXPECT_EQ(job.run.exitCode, 0) << what << ": " << Describe(job);
    EXPECT_EQ(job.outcome, "OK\r\n") << what << ": " << Describe(job);
  }
};

TEST_F(CatalogueOnRealShop, TwoRunsLeaveEachArticleOnceAndDeleteWhatTheJobDoesNotName) {
  const Answer staleCategory = Wc().Post("/products/categories", {{"name", "Alte Kategorie"}});
  ASSERT_TRUE(staleCategory.ok()) << staleCategory.body;
  const Answer staleProduct = Wc().Post("/products", {{"name", "Alter Wein"}, {"sku", "RS-ALT"}});
  ASSERT_TRUE(staleProduct.ok()) << staleProduct.body;

  const std::vector<Article> articles = {Wine("RS-1001", "Frankreich", "Rotwein"), Wine("RS-1002", "Frankreich", "Weißwein"),
                                         Wine("RS-1003", "Italien", "Barolo"), Wine("RS-1004", "Italien", "Barolo"),
                                         Wine("RS-1005", "Deutschland", "Wein & Sekt")};
  std::set<long long> productIds;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ExpectOk(ArticleJob(articles), "catalogue upload");
    ExpectCatalogueIs(articles);
    const auto bySku = BySku(Products());
    for (const Article& a : articles) {
      if (!bySku.contains(a.pANR)) continue;
      const Json sub = CategoryNamed(a.pKat == "Wein & Sekt" ? "Wein &amp; Sekt" : a.pKat);
      ASSERT_FALSE(sub.is_null()) << a.pKat;
      EXPECT_EQ(bySku.at(a.pANR).at("categories").at(0).at("id"), sub.at("id")) << a.pANR;
      EXPECT_EQ(sub.at("parent"), CategoryNamed(a.pHKat).at("id")) << a.pKat;
    }
    EXPECT_TRUE(CategoryNamed("Alte Kategorie").is_null());
    if (run == 1) productIds = Ids(Products());
    if (run == 2) {
      EXPECT_EQ(Ids(Products()), productIds) << "the second run made products anew";
    }
  }
}

TEST_F(CatalogueOnRealShop, ProductsTheShopMadeInOneBatchAreAllFoundTwice) {
  // Made as an import makes them: within a second or two, so that the
  // shop's default order by date cannot tell them apart. The shop takes at
  // most 100 items per batch request, so two requests right after another.
  constexpr int kCount = 150;
  std::vector<Article> articles;
  Json batch = Json::array();
  for (int i = 1; i <= kCount; ++i) {
    Article a = Wine(Numbered("RS-B", i), "Batchland", "Batchwein");
    a.pPreis = "7.50";
    articles.push_back(a);
    batch.push_back({{"name", "Import " + a.pANR}, {"sku", a.pANR}, {"regular_price", "5.00"}});
  }
  for (std::size_t from = 0; from < batch.size(); from += 100) {
    const Json part(batch.begin() + static_cast<long>(from),
                    batch.begin() + static_cast<long>(std::min(from + 100, batch.size())));
    const Answer made = Wc().Post("/products/batch", {{"create", part}});
    ASSERT_TRUE(made.ok()) << made.status << " " << made.body.substr(0, 300);
  }
  const std::set<long long> batchIds = Ids(Products());
  ASSERT_EQ(batchIds.size(), static_cast<std::size_t>(kCount));

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ExpectOk(ArticleJob(articles), "catalogue upload of 150 batch-made products");
    ExpectCatalogueIs(articles);
    EXPECT_EQ(Ids(Products()), batchIds) << "an orphan was made or a batch product deleted";
  }
}

TEST_F(CatalogueOnRealShop, SubCategoriesTheShopCleansUpStillLinkTheirProducts) {
  const std::vector<Article> articles = {Wine("RS-2001", "Italien", "Barolo "), Wine("RS-2002", "Frankreich", "Rosé  Wein"),
                                         Wine("RS-2003", "Frankreich", "Rotwein")};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ExpectOk(ArticleJob(articles), "catalogue upload");
    ExpectCatalogueIs(articles);
    const auto bySku = BySku(Products());
    const std::pair<const char*, const char*> links[] = {
        {"RS-2001", "Barolo"}, {"RS-2002", "Rosé Wein"}, {"RS-2003", "Rotwein"}};
    for (const auto& [sku, category] : links) {
      const Json stored = CategoryNamed(category);
      ASSERT_FALSE(stored.is_null()) << category;
      if (bySku.contains(sku)) {
        EXPECT_EQ(bySku.at(sku).at("categories").at(0).at("id"), stored.at("id")) << sku;
      }
    }
  }
}

// A merchant's shop after some years: 520 products, 132 categories. The job
// names 500 of the products, some in categories past the first page of the
// shop's list; every one is found, none is made again, the rest goes.
TEST_F(CatalogueOnRealShop, AShopOfFullSizeIsReadToItsEnd) {
  Json categories = Json::array();
  for (int i = 1; i <= 132; ++i) categories.push_back({{"name", Numbered("RS-K", i)}});
  std::map<std::string, long long> categoryIds;
  for (std::size_t from = 0; from < categories.size(); from += 100) {
    const Json part(categories.begin() + static_cast<long>(from),
                    categories.begin() + static_cast<long>(std::min(from + 100, categories.size())));
    const Answer made = Wc().Post("/products/categories/batch", {{"create", part}});
    ASSERT_TRUE(made.ok()) << made.status << " " << made.body.substr(0, 300);
    for (const auto& c : made.json().at("create")) categoryIds[c.at("name")] = c.at("id");
  }
  std::vector<Article> articles;
  Json products = Json::array();
  for (int i = 1; i <= 520; ++i) {
    // Sub-categories RS-K101 to RS-K130 stand on the second page (by name).
    Article a = Wine(Numbered("RS-G", i), "RS-K001", Numbered("RS-K", 101 + i % 30));
    products.push_back({{"name", "Alt " + a.pANR}, {"sku", a.pANR}, {"regular_price", "5.00"}});
    if (i > 20) articles.push_back(a);
  }
  for (std::size_t from = 0; from < products.size(); from += 100) {
    const Json part(products.begin() + static_cast<long>(from),
                    products.begin() + static_cast<long>(std::min(from + 100, products.size())));
    const Answer made = Wc().Post("/products/batch", {{"create", part}});
    ASSERT_TRUE(made.ok()) << made.status << " " << made.body.substr(0, 300);
  }
  std::set<long long> kept;
  for (const auto& p : Products()) {
    if (p.value("sku", "") > "RS-G020") kept.insert(p.at("id").get<long long>());
  }
  ASSERT_EQ(kept.size(), 500u);

  const JobRun job = ArticleJob(articles);
  ExpectOk(job, "catalogue upload of 500 articles on a shop of 520 products and 132 categories");
  ExpectCatalogueIs(articles);
  EXPECT_EQ(Ids(Products()), kept) << "a product was made again or one the job names deleted";
  std::set<std::string> left;
  for (const auto& c : Wc().All("/products/categories")) {
    const std::string name = c.at("name");
    if (name.starts_with("RS-K")) left.insert(name);
    if (categoryIds.contains(name)) EXPECT_EQ(c.at("id"), categoryIds.at(name)) << name << " made again";
  }
  std::set<std::string> used = {"RS-K001"};
  for (int k = 101; k <= 130; ++k) used.insert(Numbered("RS-K", k));
  EXPECT_EQ(left, used) << "stale categories left, or used ones deleted";
  std::printf("[ measured ] 500 articles on 520 products and 132 categories: %.1f s, %ld requests\n", job.seconds,
              job.requests);
}

// A new article the shop refuses must not stay behind as a product named
// after its number, without price or category.
TEST_F(CatalogueOnRealShop, ANewProductTheShopRefusesLeavesNothingBehind) {
  Article position = Wine("RS-N17", "Frankreich", "Rotwein");
  position.RPOS = "abc";
  Article featured = Wine("RS-N17", "Frankreich", "Rotwein");
  featured.Hervorheben = "ja";
  for (const auto& [bad, shown] : {std::pair{position, "menu_order ist nicht vom Typ integer. (rest_invalid_param)"},
                                   std::pair{featured, "featured ist nicht vom Typ boolean. (rest_invalid_param)"}}) {
    const JobRun job = ArticleJob({Wine("RS-3001", "Frankreich", "Rotwein"), bad});
    EXPECT_EQ(job.run.exitCode, 1) << Describe(job);
    EXPECT_FALSE(job.outcome.has_value()) << Describe(job);
    EXPECT_NE(job.run.standardError.find(std::string("ERROR Artikel \xE2\x80\x9ERS-N17\xE2\x80\x9C: ") + shown), std::string::npos)
        << Describe(job);
    for (const auto& p : Products()) {
      EXPECT_NE(p.value("sku", ""), "RS-N17");
      EXPECT_NE(p.value("name", ""), "RS-N17") << "the junk product stayed";
    }
  }
}

// Moved to the trash, a new one made by the next upload, then restored:
// two products of one number, and the shop refuses updates of both.
TEST_F(CatalogueOnRealShop, OfTwoProductsWithOneNumberTheOlderStaysAndTheOtherGoesToTheTrash) {
  const Answer older = Wc().Post("/products", {{"name", "Alt"}, {"sku", "RS-4001"}});
  ASSERT_TRUE(older.ok()) << older.body;
  const long long olderId = older.json().at("id");
  ASSERT_TRUE(Wc().Delete("/products/" + std::to_string(olderId)).ok());
  const std::vector<Article> articles = {Wine("RS-4001", "Frankreich", "Rotwein"), Wine("RS-4002", "Frankreich", "Rotwein")};
  ExpectOk(ArticleJob(articles), "upload while the older one is in the trash");
  ASSERT_TRUE(Wc().Put("/products/" + std::to_string(olderId), {{"status", "publish"}}).ok());
  ASSERT_EQ(Wc().All("/products", "sku=RS-4001").size(), 2u);

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ExpectOk(ArticleJob(articles), "upload with two products of one number");
    ExpectCatalogueIs(articles);
    EXPECT_EQ(BySku(Products()).at("RS-4001").at("id"), olderId);
  }
  EXPECT_EQ(Wc().All("/products", "status=trash&sku=RS-4001").size(), 1u) << "the other one is in the trash";
}

TEST_F(CatalogueOnRealShop, AnArticleNumberTwiceInOneJobMakesOneProduct) {
  Article second = Wine("RS-5001", "Italien", "Weißwein");
  second.pname = "Anderer Name";
  const std::vector<Article> articles = {Wine("RS-5001", "Frankreich", "Rotwein"), second};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ExpectOk(ArticleJob(articles), "upload with one number twice");
    ExpectCatalogueIs({articles[0]});
  }
}

TEST_F(CatalogueOnRealShop, AnArticleWithoutSubCategoryGoesIntoItsMainCategory) {
  const std::vector<Article> articles = {Wine("RS-6001", "Frankreich", ""), Wine("RS-6002", "", "")};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ExpectOk(ArticleJob(articles), "upload with empty sub-categories");
    const auto bySku = BySku(Products());
    ASSERT_TRUE(bySku.contains("RS-6001") && bySku.contains("RS-6002"));
    EXPECT_EQ(bySku.at("RS-6001").at("categories").at(0).at("id"), CategoryNamed("Frankreich").at("id"));
    EXPECT_EQ(bySku.at("RS-6002").at("categories").at(0).at("name"), "Unkategorisiert");
    EXPECT_TRUE(CategoryNamed("").is_null());
  }
}

// What the merchant set on a category in the shop stays: the category is
// found under the name the shop stores.
TEST_F(CatalogueOnRealShop, ACategoryNamedWithBlanksAtItsEndsKeepsWhatTheShopHolds) {
  const std::vector<Article> articles = {Wine("RS-7001", " Schaumwein ", "Cava "), Wine("RS-7002", " Schaumwein ", "Sekt")};
  ExpectOk(ArticleJob(articles), "first upload");
  const Json cava = CategoryNamed("Cava");
  ASSERT_FALSE(cava.is_null());
  ASSERT_TRUE(Wc().Put("/products/categories/" + std::to_string(cava.at("id").get<long long>()),
                       {{"description", "Aus Katalonien"}})
                  .ok());
  ExpectOk(ArticleJob(articles), "second upload");
  const Json after = CategoryNamed("Cava");
  ASSERT_FALSE(after.is_null());
  EXPECT_EQ(after.at("id"), cava.at("id"));
  EXPECT_EQ(after.at("description"), "Aus Katalonien");
}

TEST_F(CatalogueOnRealShop, AnOfferLastsToTheEndOfItsLastDay) {
  Article offer = Wine("RS-8001", "Frankreich", "Rotwein");
  offer.aktionspreis = "9.90";
  offer.aktionVon = "2026-12-01";
  offer.AktionBis = "2026-12-13";
  ExpectOk(ArticleJob({offer}), "upload of an offer");
  const Json product = BySku(Products()).at("RS-8001");
  EXPECT_EQ(product.at("date_on_sale_from"), "2026-12-01T00:00:00");
  EXPECT_EQ(product.at("date_on_sale_to"), "2026-12-13T23:59:59");
}

}  // namespace
}  // namespace realshop
