// The catalogue upload (PRODAnl): the shop's categories and products follow
// the article table of the job.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brixolt/branches.h"
#include "brixolt/woocommerce/catalogue_tables.h"

namespace brixolt {

class TForm17;

class CatalogueUpload {
 public:
  explicit CatalogueUpload(TForm17& form);
  BranchEnd Run();

  int SucheOderLegeanKat(const std::string& kat, int HauptkatId, int KatPOS, int HKatPOS, std::string& Katnam,
                         std::string& katslug);
  int SucheOderLegeanArtikel(const std::string& anr);
  int DelUnnoetigeKats();
  int DelUnnoetigeArtikel();

  std::unique_ptr<TWPAllKats> WPAllKats = std::make_unique<TWPAllKats>();
  std::unique_ptr<TWPAllArtikel> WPAllArtikel = std::make_unique<TWPAllArtikel>();

 private:
  // Runs `step` for each article with the progress bar until it returns
  // false; false when cancelled.
  template <typename Step>
  bool Pass(Step step);
  bool CategoryPass();
  bool ProductPass();
  void ShowPicture(const std::string& picPath);

  TForm17& form_;
  TShopGes& shop_;
  ShopAccess& access_;
  int HKatid = 0, katid = 0, HKatPos = 0, KatPos = 0;
  std::string Hkatname, katname, Hkatslug, katslug;
  // Per article: the id the category pass got for its sub-category.
  std::vector<int> Unterkatid;
};

}  // namespace brixolt
