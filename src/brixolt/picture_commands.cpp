#include <memory>
#include <string>

#include "brixolt/Rest2U.h"
#include "brixolt/branches.h"
#include "brixolt/messages.h"
#include "brixolt/woocommerce/media.h"

namespace brixolt {

BranchEnd RunPictureCommand(TForm17& form, std::string_view command) {
  form.ShowStatus("Einlesen der Bildinfos");
  form.TestAbbruch();
  const auto WPAllPics = std::make_unique<TWPAllPics>();
  bool readWhole = true;
  // Page after page while each was full.
  for (int page = 1; readWhole && page <= kMaxListPages + 1 && WPAllPics->total == (page - 1) * kListPageSize; ++page) {
    const ShopResult read = WooGetBilder(form.access(), form.ShopGes, *WPAllPics, page);
    form.Show(read);
    readWhole = read.Accepted();
    form.TestAbbruch();
  }
  if (!readWhole) {
    // Without the shop's list every picture would count as missing: an upload
    // would pile up copies, a deletion would delete nothing and say "OK".
    if (!form.LHinw.HasError()) form.ShowError(messages::kMediaUnread);
    return std::nullopt;
  }

  if (command == "PICSUpl" || command == "PICSUplALL") {
    WooPostBilder(form.access(), form, form.ShopGes, *WPAllPics);
  } else if (command == "PICSDelALL") {
    WooDelAlleBilder(form.access(), form, form.ShopGes, *WPAllPics);
  }
  return std::nullopt;
}

}  // namespace brixolt
