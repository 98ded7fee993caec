#include "platform/journal_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"

namespace platform {

std::string JournalFolder(std::string_view program) {
  std::string name(program);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // A relative XDG_STATE_HOME is to be ignored.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return JoinPath(state, name);
  }
  std::string home;
  if (const char* value = std::getenv("HOME"); value != nullptr) home = value;
  if (home.empty()) {
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) home = user->pw_dir;
  }
  if (home.empty()) return {};
  return JoinPath(JoinPath(JoinPath(home, ".local"), "state"), name);
}

}  // namespace platform
