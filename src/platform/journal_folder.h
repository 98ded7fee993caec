// Where a program keeps the journals of its runs: a folder of the user's.
// Windows: %LOCALAPPDATA%\Brixolt\Protokolle; Linux:
// ${XDG_STATE_HOME:-$HOME/.local/state}/brixolt. Empty when there is none.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string JournalFolder(std::string_view program);

}  // namespace platform
