// Cutting Korvanel's picture list and reading its time stamps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "brixolt/woocommerce/media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  for (const std::string& entry : brixolt::PictureListEntries(list)) {
    const brixolt::PictureEntry cut = brixolt::CutEntry(entry);
    const std::string date = brixolt::DatumUmstellen(cut.timestamp);
    brixolt::ReadDatumZeit(date);
  }
  brixolt::ReadDatumZeit(list);
  return 0;
}
