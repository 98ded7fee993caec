// Whether a shop product already shows its article's picture. A product
// update that names the picture by address makes the shop fetch it and
// store a new copy every time, so it is sent only when needed.
#pragma once

#include <string>
#include <string_view>

#include "brixolt/woocommerce/catalogue_tables.h"

namespace brixolt {

// The part of a picture address after its last "/", without a query.
std::string AddressFileName(std::string_view address);

// True when the product's last image is the article's picture (`pic`): the
// same file name once both are cleaned as the shop cleans upload names,
// also after taking off the shop's own suffixes (4711-3.jpg, 4711-scaled.jpg
// and 4711-2-scaled.jpg all show 4711.jpg); and, when the article's picPath
// carries a readable time after ">", an image changed at or after it.
bool ShowsPicture(const TWPArtikel& product, const TShopartikel& artikel);

}  // namespace brixolt
