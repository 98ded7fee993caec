#include <memory>
#include <string>

#include "brixolt/Rest2U.h"
#include "brixolt/branches.h"
#include "brixolt/woocommerce/media.h"

namespace brixolt {

BranchEnd RunPictureCommand(TForm17& form, std::string_view command) {
  form.ShowStatus("Einlesen der Bildinfos");
  form.TestAbbruch();
  const auto WPAllPics = std::make_unique<TWPAllPics>();
  bool readWhole = true;
  // Page after page while each was full.
  for (int page = 1; readWhole && page <= kMaxListPages + 1 && WPAllPics->total == (page - 1) * kListPageSize; ++page) {
    readWhole = WooGetBilder(form.access(), form.ShopGes, *WPAllPics, page);
    form.TestAbbruch();
  }
  if (!readWhole) {
    // Without the shop's list every picture would count as missing: an upload
    // would pile up copies, a deletion would delete nothing and say "OK".
    if (!form.LHinw.ShowsError()) form.ShowError("Die Bildinfos des Shops konnten nicht gelesen werden.");
    return std::nullopt;
  }

  if (command == "PICSUpl" || command == "PICSUplALL") {
    std::string result;  // the last upload's link; nobody reads it
    WooPostBilder(form.access(), form, form.ShopGes, *WPAllPics, result);
  } else if (command == "PICSDelALL") {
    WooDelAlleBilder(form.access(), form, form.ShopGes, *WPAllPics, true);
  }
  return std::nullopt;
}

}  // namespace brixolt
