#include <stdexcept>

#include "brixolt/Rest2U.h"
#include "brixolt/branches.h"

namespace brixolt {

CatalogueEnd RunCatalogueUpload(TForm17&) {
  throw std::runtime_error("Der Befehl PRODAnl ist in dieser Version noch nicht verfügbar.");
}

}  // namespace brixolt
