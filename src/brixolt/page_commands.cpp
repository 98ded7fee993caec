#include <array>
#include <memory>
#include <string>
#include <vector>

#include "brixolt/Rest2U.h"
#include "brixolt/branches.h"
#include "brixolt/messages.h"
#include "brixolt/woocommerce/pages.h"

namespace brixolt {
namespace {

struct PageCommand {
  std::string_view command;
  std::vector<std::string_view> fragments;  // tried in this order
  std::string_view renewed;
  std::string_view notFoundError;
};

const std::array<PageCommand, 3> kPageCommands{{
    {"SetAGB", {"agb"}, "AGB erneuert", messages::kNoAgbPage},
    {"SetVERS", {"versand", "iefer", "ahlun"}, "Versandbedingungen erneuert", messages::kNoVersPage},
    {"SetDATS", {"atensch"}, "Datenschutz erneuert", messages::kNoDatsPage},
}};

}  // namespace

BranchEnd RunMailFooter(TForm17& form) {
  // A refusal's error status makes the outcome "ERROR".
  form.Show(WooPutMailFusszeile(form.access(), form.ShopGes));
  return std::nullopt;
}

BranchEnd RunPageCommand(TForm17& form, std::string_view command) {
  const PageCommand* page = nullptr;
  for (const PageCommand& candidate : kPageCommands) {
    if (candidate.command == command) page = &candidate;
  }
  if (page == nullptr) return std::nullopt;

  form.ShowStatus("Seiten einlesen");
  const auto WPAllPages = std::make_unique<TWPAllPages>();
  WooGetSeiten(form.access(), form.ShopGes, *WPAllPages);

  int id = 0;
  for (const std::string_view fragment : page->fragments) {
    if (id != 0) break;
    SucheSeite(fragment, *WPAllPages, id);
  }
  if (id == 0) {
    form.ShowError(page->notFoundError);
    return std::nullopt;
  }
  // A refused page leaves the shop's error on the status line.
  const ShopResult replaced = WooPutSeite(form.access(), form.ShopGes, id);
  form.Show(replaced);
  if (!replaced.Accepted()) return JobEnd::StoppedEarly;
  form.ShowStatus(page->renewed);
  return std::nullopt;
}

}  // namespace brixolt
