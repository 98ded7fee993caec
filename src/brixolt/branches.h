// The branches of the commands that change the shop's content. A branch
// returns how the job ended when it ends it before the final block
// (job_end.h), or nothing to go on to the final block.
#pragma once

#include <optional>
#include <string_view>

#include "brixolt/job_end.h"

namespace brixolt {

class TForm17;

using BranchEnd = std::optional<JobEnd>;

BranchEnd RunMailFooter(TForm17& form);                               // TVMAIL
BranchEnd RunPageCommand(TForm17& form, std::string_view command);    // SetAGB, SetVERS, SetDATS
BranchEnd RunPictureCommand(TForm17& form, std::string_view command); // PICSUpl, PICSUplALL, PICSDelALL
BranchEnd RunCatalogueUpload(TForm17& form);                          // PRODAnl

}  // namespace brixolt
