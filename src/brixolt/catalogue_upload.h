// The catalogue upload (PRODAnl): the shop's categories and products follow
// the article table of the job.
#pragma once

#include <memory>
#include <optional>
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
  // Accepted, or refused for the product or its picture (the error is on the
  // status line).
  ShopResult SucheOderLegeanArtikel(const std::string& anr);
  int DelUnnoetigeKats();
  int DelUnnoetigeArtikel();

  std::unique_ptr<TWPAllKats> WPAllKats = std::make_unique<TWPAllKats>();
  std::unique_ptr<TWPAllArtikel> WPAllArtikel = std::make_unique<TWPAllArtikel>();

 private:
  // What the run did, for the journal's last lines.
  struct Counts {
    int categories = 0, products = 0, refused = 0;  // the clean-up's
    int sent = 0, unchanged = 0;                      // the product pass's
  };

  BranchEnd RunPasses();
  // Runs `step` for each article with the progress bar until it returns
  // false; false when cancelled.
  template <typename Step>
  bool Pass(Step step);
  bool CategoryPass();
  bool ProductPass();
  void ShowPicture(const std::string& picPath);
  // The live rows of the article number, the one to keep first.
  std::vector<int> RowsOf(const std::string& anr) const;
  void TrashDuplicate(TWPArtikel& row);
  int AppendProduct(int id, const std::string& anr);
  // A product this run made for an article the shop then refused.
  void RemoveCreated(int row);
  // Whether the shop's product already holds all the update would send.
  bool Unchanged(const TShopartikel& artikel, const TWPArtikel& product, int Katid, bool withPicture);
  void NoteRefusedDeletion(const std::string& note);
  void NoteSummary();

  TForm17& form_;
  TShopGes& shop_;
  ShopAccess& access_;
  int HKatid = 0, katid = 0, HKatPos = 0, KatPos = 0;
  bool productRefused_ = false;
  std::string Hkatname, katname, Hkatslug, katslug;
  // Per article: the id the category pass got for its category.
  std::vector<int> Unterkatid;
  bool cleanedUp_ = false;
  Counts counts_;
  std::optional<char> decimalSeparator_;  // the shop's, asked for when first needed
};

}  // namespace brixolt
