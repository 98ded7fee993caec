// The branches of the commands that change the shop's content. A branch
// that returns false (or StoppedEarly) ends the dispatcher before the final
// block: no outcome file, the window stays open with the shop's error.
#pragma once

#include <string_view>

namespace brixolt {

class TForm17;

enum class CatalogueEnd { Completed, StoppedEarly, Cancelled };

bool RunMailFooter(TForm17& form);                               // TVMAIL
bool RunPageCommand(TForm17& form, std::string_view command);    // SetAGB, SetVERS, SetDATS
bool RunPictureCommand(TForm17& form, std::string_view command); // PICSUpl, PICSUplALL, PICSDelALL
CatalogueEnd RunCatalogueUpload(TForm17& form);                  // PRODAnl

}  // namespace brixolt
