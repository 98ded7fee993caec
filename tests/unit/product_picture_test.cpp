#include "brixolt/woocommerce/product_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace brixolt {
namespace {

TEST(ShowsPicture, TheShopsCopyOfTheSamePictureCountsNotAnotherOne) {
  const struct {
    std::string shown, wanted;
    bool same;
  } cases[] = {
      {"http://s/wp-content/uploads/2026/12/4711.jpg", "http://s/wp-content/uploads/2026/12/4711.jpg", true},
      {"http://s/wp-content/uploads/2026/12/4711-3.jpg", "http://s/wp-content/uploads/2026/12/4711.jpg", true},
      {"http://s/wp-content/uploads/2026/12/4711-scaled.jpg", "https://bilder.example/4711.jpg", true},
      {"http://s/wp-content/uploads/2026/12/4711-2-scaled.jpg", "https://bilder.example/4711.jpg?v=2", true},
      {"http://s/u/4711-12.jpg?x=1", "https://bilder.example/4711.JPG", true},
      // The shop's cleaning of the fetched name.
      {"http://s/u/Mueller-Weissburgunder-1.jpg", "https://b/M\xC3\xBCller Wei\xC3\x9F" "burgunder.JPG", true},
      {"http://s/u/wein.2019-1.jpg", "https://b/wein.2019.jpg", true},
      // A name that itself ends in a number keeps it.
      {"http://s/u/foto-2019-scaled.jpg", "https://b/foto-2019.jpg", true},
      {"http://s/u/foto-2019-1-scaled.jpg", "https://b/foto-2019.jpg", true},
      {"http://s/u/foto.jpg", "https://b/foto-2019.jpg", false},
      // Other pictures.
      {"http://s/u/4712.jpg", "https://b/4711.jpg", false},
      {"http://s/u/4711.png", "https://b/4711.jpg", false},
      {"http://s/u/4711-a.jpg", "https://b/4711.jpg", false},
      {"http://s/u/4711-.jpg", "https://b/4711.jpg", false},
      {"http://s/u/14711.jpg", "https://b/4711.jpg", false},
      {"http://s/u/4711.jpg", "https://b/4711-1.jpg", false},
      {"http://s/wp-content/uploads/woocommerce-placeholder.png", "https://b/4711.jpg", false},
      {"", "https://b/4711.jpg", false},
      {"http://s/u/4711.jpg", "", false},
  };
  for (const auto& c : cases) {
    TWPArtikel product;
    product.pic = c.shown;
    TShopartikel artikel;
    artikel.pic = c.wanted;
    EXPECT_EQ(ShowsPicture(product, artikel), c.same) << c.shown << " / " << c.wanted;
  }
}

TEST(ShowsPicture, APictureChangedAfterTheShopFetchedItIsSentAgain) {
  const struct {
    std::string picPath, imageModified;
    bool shown;
  } cases[] = {
      {"C:\\Bilder\\4711.jpg>2026-12-12 13:40:49", "2026-12-12T13:40:49", true},
      {"C:\\Bilder\\4711.jpg>2026-12-12 13:40:48", "2026-12-12T13:40:49", true},
      {"C:\\Bilder\\4711.jpg>2026-12-12 13:40:50", "2026-12-12T13:40:49", false},
      {"C:\\Bilder\\4711.jpg>2026-12-12 13:40:50", "", false},
      {"C:\\Bilder\\4711.jpg>2026-12-12 13:40:50", "gestern", false},
      // Without a readable time the same name is enough.
      {"C:\\Bilder\\4711.jpg>", "2026-12-12T13:40:49", true},
      {"C:\\Bilder\\4711.jpg>irgendwann", "", true},
      {"C:\\Bilder\\4711.jpg", "", true},
      {"", "", true},
  };
  for (const auto& c : cases) {
    TWPArtikel product;
    product.pic = "http://s/wp-content/uploads/2026/12/4711-1.jpg";
    product.pic_date_modified = c.imageModified;
    TShopartikel artikel;
    artikel.pic = "http://s/wp-content/uploads/2026/12/4711.jpg";
    artikel.picPath = c.picPath;
    EXPECT_EQ(ShowsPicture(product, artikel), c.shown) << c.picPath << " / " << c.imageModified;
  }
}

TEST(AddressFileName, TakesThePartAfterTheLastSlashWithoutAQuery) {
  EXPECT_EQ(AddressFileName("https://b/x/4711.jpg?v=1/2"), "4711.jpg");
  EXPECT_EQ(AddressFileName("4711.jpg"), "4711.jpg");
  EXPECT_EQ(AddressFileName("https://b/x/"), "");
}

}  // namespace
}  // namespace brixolt
