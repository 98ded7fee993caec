#include "brixolt/woocommerce/wp_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace brixolt {
namespace {

TEST(CleanFileName, GivesTheNamesTheShopStored) {
  const struct {
    std::string sent, stored;
  } cases[] = {
      // Tried on the real shop.
      {"4711.JPG", "4711.jpg"},
      {"M\xC3\xBCller Wei\xC3\x9F" "burgunder.jpg", "Mueller-Weissburgunder.jpg"},
      {"Rot & Wei\xC3\x9F.jpg", "Rot-Weiss.jpg"},
      {"Winzer's Best.jpg", "Winzers-Best.jpg"},
      {"wein.2019.jpg", "wein.2019.jpg"},
      {"4711.jpg", "4711.jpg"},
      // Capitals and the other accents; blanks, tabs and dashes fold into one.
      {"\xC3\x84pfel \xC3\x96L \xC3\x9C" "ber.Jpeg", "Aepfel-OeL-Ueber.jpeg"},
      {"Ch\xC3\xA2teau d'Y\xC3\xA8m -- 1990\t(2).tif", "Chateau-dYem-1990-2.tif"},
      {"\xC3\x85land \xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\x93uvre \xC3\xA6 \xC3\xB8.gif", "Aland-Lodz-oeuvre-ae-o.gif"},
      {"Preis \xE2\x82\xAC 5 \xC2\xA3.bmp", "Preis-E-5-.bmp"},  // the pound sign goes, its blank stays
      {"\xE2\x80\x9CZitat\xE2\x80\x9D \xC2\xAB" "a\xC2\xBB b\xE2\x80\x99s \xE2\x80\x9E" "c.jpg",
       "Zitat-a-bs-\xE2\x80\x9E" "c.jpg"},  // the low quote stays
      {"a\xC2\xA0" "b.jpg", "a-b.jpg"},
      {"x#y$z%1+2=3!?[]{}<>;,~`|*.jpg", "xyz123.jpg"},
      // Trimmed at both ends; a bare extension gets a name.
      {" _-.4711._- .JPG", "4711._-.jpg"},
      {"..jpg", "unnamed-file.jpg"},
      {"JPG", "unnamed-file.jpg"},
      {"Bild", "Bild"},
      {"", ""},
      // A middle part that looks like an unknown extension is marked.
      {"foto.final.jpg", "foto.final_.jpg"},
      {"foto.png.JPG", "foto.png.jpg"},
      {"foto.exe.jpg", "foto.exe_.jpg"},
      {"foto.ab12.jpg", "foto.ab12.jpg"},
      {"a.b.jpg", "a.b.jpg"},
      // Outside the known blocks nothing changes.
      {"\xD0\x92\xD0\xB8\xD0\xBD\xD0\xBE.jpg", "\xD0\x92\xD0\xB8\xD0\xBD\xD0\xBE.jpg"},
      {"Vi\xE1\xBB\x87t R\xC6\xB0\xE1\xBB\xA3u.jpg", "Viet-Ruou.jpg"},
      {"\xC7\x8D\xC7\x9C \xC8\x98\xC8\x9B \xC9\x91 \xC4\xB8\xC5\x89\xC5\xBF.jpg", "Au-St-a-kns.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanFileName(c.sent), c.stored) << c.sent;
}

TEST(UploadFileName, NumbersNamesThatLookLikeTheShopsResizedCopies) {
  const struct {
    std::string sent, stored;
  } cases[] = {
      {"4711.JPG", "4711.jpg"},
      {"foto-scaled.JPG", "foto-scaled-1.jpg"},
      {"foto-rotated.jpg", "foto-rotated-1.jpg"},
      {"4711-300x200.jpg", "4711-300x200-1.jpg"},
      {"4711-300x.jpg", "4711-300x.jpg"},
      {"4711-scaled-1.jpg", "4711-scaled-1.jpg"},
      {"scaled.jpg", "scaled.jpg"},
      {"-scaled.jpg", "scaled.jpg"},
      {"a-1x1", "a-1x1-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(UploadFileName(c.sent), c.stored) << c.sent;
}

TEST(CopyFileName, NumbersTheCopiesAsTheShopDoes) {
  const struct {
    std::string name;
    int n;
    std::string copy;
  } cases[] = {
      {"4711.jpg", 0, "4711.jpg"},  {"4711.jpg", 1, "4711-1.jpg"}, {"4711.jpg", 4, "4711-4.jpg"},
      {"4711.png", 2, "4711-2.png"}, {"4711-1.jpg", 1, "4711-1-1.jpg"}, {"4711-1.jpg", 3, "4711-1-3.jpg"},
      {"a.jpg.jpg", 1, "a-1.jpg-1.jpg"}, {"Bild", 2, "Bild-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(CopyFileName(c.name, c.n), c.copy) << c.name << " " << c.n;
}

}  // namespace
}  // namespace brixolt
