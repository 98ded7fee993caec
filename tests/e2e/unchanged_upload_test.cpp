// A re-upload writes only what changes: a product that already holds what
// its update would send costs no request, whatever the job's texts look
// like; any change, in the job or in the shop, is sent as before.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "job_writer.h"
#include "support/jpeg.h"
#include "support/shop_job.h"

namespace {

using jobwriter::Article;
using testshop::Json;
using Strings = std::vector<std::string>;

// What Korvanel sends for a wine with everything filled in.
Article Wine(const std::string& anr) {
  Article a;
  a.pANR = anr;
  a.pname = "Riesling \"Alte Reben\" & Co";
  a.pbesch = "Trocken & frisch.<br />Passt zu <b>Fisch</b> &ndash; und K\xC3\xA4se.";
  a.pKbesch = "  0,75 l  ";
  a.pgew = "0,75";
  a.Hervorheben = "true";
  a.pPreis = "12,50";
  a.aktionspreis = "9,90";
  a.aktionVon = "2026-12-01";
  a.AktionBis = "2026-12-31";
  a.pHKat = "Deutschland";
  a.pKat = "Riesling";
  a.pppl = "30";
  a.flwid = "8,5";
  a.RPOS = "3";
  return a;
}

class UnchangedUploadTest : public testsupport::ShopJobTest {
 protected:
  testsupport::ProgramResult Upload(const std::vector<Article>& articles) {
    WriteJob("artikel1.txt", {shop.WcBase(), ConsumerKey(), ConsumerSecret(), "PRODAnl", jobwriter::ArticleBlocks(articles)});
    return Brixolt(folder.File("artikel|||.txt"), {{testsupport::kStateVariable, folder.path()}});
  }

  // "PUT sku" for every product update of the last run.
  Strings ProductUpdates() const {
    Strings updates;
    for (const auto& r : testsupport::ProductRequests(shop, "PUT")) {
      const long long id = std::stoll(r.target.substr(std::string("/wp-json/wc/v3/products/").size()));
      for (const auto& p : shop.Products()) {
        if (p["id"] == id) updates.push_back(p["sku"].get<std::string>());
      }
    }
    return updates;
  }

  Json Product(const std::string& sku) const {
    for (const auto& p : shop.Products()) {
      if (p["sku"] == sku) return p;
    }
    return nullptr;
  }

  // An edit made in the shop's admin between two runs.
  void EditInShop(const std::string& sku, const Json& change) {
    httplib::Client client("127.0.0.1", shop.Port());
    client.set_basic_auth(ConsumerKey(), ConsumerSecret());
    const auto answer = client.Put("/wp-json/wc/v3/products/" + std::to_string(Product(sku)["id"].get<long long>()),
                                   change.dump(), "application/json");
    ASSERT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
  }

  std::string LastJournal() const {
    std::string newest;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("brixolt"))) {
      newest = std::max(newest, entry.path().string());
    }
    return testsupport::ReadAll(newest).value_or("");
  }
};

TEST_F(UnchangedUploadTest, AnUnchangedJobSendsNoProductUpdate) {
  const std::vector<Article> job = {Wine("R-1"), Wine("R-2")};
  ASSERT_EQ(Upload(job).exitCode, 0);
  const std::string modified = Product("R-1")["date_modified"];
  shop.ClearLog();
  const auto result = Upload(job);
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Outcome(), "OK\r\n");
  EXPECT_EQ(ProductUpdates(), Strings{});
  EXPECT_EQ(Product("R-1")["date_modified"], modified);
  // The merchant still sees every article go by.
  EXPECT_NE(result.standardError.find("bearbeite R-1\n"), std::string::npos) << result.standardError;
  EXPECT_NE(result.standardError.find("bearbeite R-2\n"), std::string::npos);
  EXPECT_NE(result.standardError.find("[100 %]"), std::string::npos);
  const std::string journal = LastJournal();
  EXPECT_NE(journal.find("Hinweis: Artikel \xE2\x80\x9ER-2\xE2\x80\x9C ist im Shop unver\xC3\xA4ndert; nichts gesendet."),
            std::string::npos);
  EXPECT_NE(journal.find("Hinweis: Artikel: 0 gesendet, 2 unver\xC3\xA4ndert."), std::string::npos) << journal;
}

TEST_F(UnchangedUploadTest, AFieldChangedInTheJobSendsExactlyThatProduct) {
  ASSERT_EQ(Upload({Wine("R-1"), Wine("R-2")}).exitCode, 0);
  const struct {
    const char* field;
    void (*change)(Article&);
  } cases[] = {
      {"name", [](Article& a) { a.pname += " 2025"; }},
      {"sold out", [](Article& a) { a.pname += " AUSVERKAUFT"; }},
      {"description", [](Article& a) { a.pbesch += " Neu."; }},
      {"short description", [](Article& a) { a.pKbesch = "1 l"; }},
      {"weight", [](Article& a) { a.pgew = "1,5"; }},
      {"featured", [](Article& a) { a.Hervorheben = "false"; }},
      {"price", [](Article& a) { a.pPreis = "13,50"; }},
      {"offer price", [](Article& a) { a.aktionspreis = ""; }},
      {"offer start", [](Article& a) { a.aktionVon = "2026-12-02"; }},
      {"offer end", [](Article& a) { a.AktionBis = "2026-12-30"; }},
      {"position", [](Article& a) { a.RPOS = "4"; }},
      {"height", [](Article& a) { a.pppl = "31"; }},
      {"width", [](Article& a) { a.flwid = "9"; }},
      {"category", [](Article& a) { a.pKat = "Grauburgunder"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Article changed = Wine("R-2");
    c.change(changed);
    shop.ClearLog();
    ASSERT_EQ(Upload({Wine("R-1"), changed}).exitCode, 0);
    EXPECT_EQ(ProductUpdates(), Strings{"R-2"});
    // Put back for the next case: that is a change too.
    shop.ClearLog();
    ASSERT_EQ(Upload({Wine("R-1"), Wine("R-2")}).exitCode, 0);
    EXPECT_EQ(ProductUpdates(), Strings{"R-2"});
  }
}

TEST_F(UnchangedUploadTest, AnEditInTheShopIsOverwrittenByTheNextUpload) {
  const std::vector<Article> job = {Wine("R-1"), Wine("R-2")};
  ASSERT_EQ(Upload(job).exitCode, 0);
  const Json before = Product("R-2");
  const struct {
    const char* field;
    Json change;
  } cases[] = {
      {"price", {{"regular_price", "11.00"}}},
      {"name", {{"name", "Riesling"}}},
      {"description", {{"description", "Anders."}}},
      {"stock status", {{"stock_status", "outofstock"}}},
      {"category", {{"categories", {{{"id", 15}}}}}},
      {"offer end", {{"date_on_sale_to", "2026-12-31T12:00:00"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EditInShop("R-2", c.change);
    shop.ClearLog();
    ASSERT_EQ(Upload(job).exitCode, 0);
    EXPECT_EQ(ProductUpdates(), Strings{"R-2"});
    const Json after = Product("R-2");
    for (const char* member : {"name", "description", "regular_price", "stock_status", "categories", "date_on_sale_to"}) {
      EXPECT_EQ(after[member], before[member]) << member;
    }
  }
}

TEST_F(UnchangedUploadTest, APictureNotYetOnTheProductIsSent) {
  Article pictured = Wine("R-1");
  ASSERT_EQ(Upload({pictured}).exitCode, 0);
  const std::string picture = folder.File("r1.jpg");
  testsupport::WriteAll(picture, testsupport::MakeJpeg({16, 16, 90}));
  const auto& o = shop.GetOptions();
  Brixolt(WriteJob("bilder.txt", {shop.WpBase(), o.wpUser, o.applicationPassword, "PICSUpl",
                                 jobwriter::TextBlock("|" + picture + ">2019-05-03 14:22:10")}));
  pictured.pic = shop.BaseUrl() + "/wp-content/uploads/" + shop.Media().back()["media_details"]["file"].get<std::string>();
  pictured.picPath = picture + ">2019-05-03 14:22:10";
  shop.ClearLog();
  ASSERT_EQ(Upload({pictured}).exitCode, 0);
  EXPECT_EQ(ProductUpdates(), Strings{"R-1"});
  shop.ClearLog();
  ASSERT_EQ(Upload({pictured}).exitCode, 0);
  EXPECT_EQ(ProductUpdates(), Strings{});  // now it shows it
}

// Where the shop's way of storing a value is not certain, the value is sent
// on every run, as before.
TEST_F(UnchangedUploadTest, ValuesWhoseStoredFormIsNotCertainAreSentEveryTime) {
  const struct {
    const char* what;
    void (*change)(Article&);
  } cases[] = {
      {"backslash", [](Article& a) { a.pbesch = "C:\\Weine"; }},
      {"thousands separator", [](Article& a) { a.pPreis = "1.234,50"; }},
      {"script", [](Article& a) { a.pbesch = "<script>x</script>"; }},
      {"unknown entity", [](Article& a) { a.pname = "Wein &xyz; rot"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Article odd = Wine("R-1");
    c.change(odd);
    for (int run = 1; run <= 2; ++run) {
      shop.ClearLog();
      ASSERT_EQ(Upload({odd}).exitCode, 0);
      EXPECT_EQ(ProductUpdates(), Strings{"R-1"}) << "run " << run;
    }
  }
}

}  // namespace
