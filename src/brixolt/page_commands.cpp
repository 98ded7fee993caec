#include <stdexcept>
#include <string>

#include "brixolt/Rest2U.h"
#include "brixolt/branches.h"

namespace brixolt {

bool RunMailFooter(TForm17&) {
  throw std::runtime_error("Der Befehl TVMAIL ist in dieser Version noch nicht verfügbar.");
}

bool RunPageCommand(TForm17&, std::string_view command) {
  throw std::runtime_error("Der Befehl " + std::string(command) + " ist in dieser Version noch nicht verfügbar.");
}

}  // namespace brixolt
