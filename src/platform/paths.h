// The one place that knows how paths are cut and joined. Korvanel writes
// Windows paths; a path is split at its last backslash, colon or slash.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct PathParts {
  std::string folder;  // with its trailing separator, as the split leaves it
  std::string name;
};

PathParts SplitPath(std::string_view path);
// Puts the platform's separator between folder and name unless the folder
// is empty or already ends in a backslash, slash or colon.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace platform
