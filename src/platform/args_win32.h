// The command line as Windows hands it over, in UTF-16, split the usual way.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's own name, as UTF-8.
std::vector<std::string> CommandLineArguments();

}  // namespace platform
