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

}  // namespace
}  // namespace realshop
