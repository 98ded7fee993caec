#include "brixolt/woocommerce/product_picture.h"

#include <algorithm>
#include <vector>

#include "brixolt/woocommerce/media.h"
#include "brixolt/woocommerce/wp_file_name.h"

namespace brixolt {
namespace {

// The name without `suffix` directly before its extension, when it has it.
std::string WithoutSuffix(const std::string& name, std::string_view suffix) {
  const std::size_t dot = name.rfind('.');
  const std::string stem = name.substr(0, dot);
  if (stem.size() <= suffix.size() || !stem.ends_with(suffix)) return name;
  return stem.substr(0, stem.size() - suffix.size()) + (dot == std::string::npos ? "" : name.substr(dot));
}

// The name without a copy number (-1, -2 ...) directly before its extension.
std::string WithoutCopyNumber(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::string stem = name.substr(0, dot);
  const std::size_t dash = stem.rfind('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == stem.size()) return name;
  const bool digits = std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(dash) + 1, stem.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  return digits ? WithoutSuffix(name, stem.substr(dash)) : name;
}

}  // namespace

std::string AddressFileName(std::string_view address) {
  address = address.substr(0, address.find('?'));
  const std::size_t slash = address.rfind('/');
  return std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

bool ShowsPicture(const TWPArtikel& product, const TShopartikel& artikel) {
  if (product.pic.empty() || artikel.pic.empty()) return false;
  const std::string wanted = CleanFileName(AddressFileName(artikel.pic));
  if (wanted.empty()) return false;
  const std::string shown = CleanFileName(AddressFileName(product.pic));
  const std::string unscaled = WithoutSuffix(shown, "-scaled");
  const std::vector<std::string> candidates = {shown, unscaled, WithoutCopyNumber(unscaled)};
  if (std::find(candidates.begin(), candidates.end(), wanted) == candidates.end()) return false;

  // A picture changed after the shop fetched it is sent again.
  const auto pictureTime = ReadDatumZeit(DatumUmstellen(CutEntry(artikel.picPath).timestamp));
  if (!pictureTime) return true;
  const auto imageTime = ShopTime(product.pic_date_modified);
  return imageTime && *imageTime >= *pictureTime;
}

}  // namespace brixolt
