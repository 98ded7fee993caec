// Pavento on Linux: the console stands in for the window.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pavento/PaventoU.h"
#include "pavento/window_posix.h"
#include "pavento/run_journal.h"
#include "pavento/settings.h"
#include "platform/files.h"
#include "platform/journal_folder.h"
#include "platform/paths.h"
#include "platform/program_transport.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string DocumentsFolder() {
  if (std::string folder = Environment("XDG_DOCUMENTS_DIR"); !folder.empty()) return folder;
  std::string home = Environment("HOME");
  if (home.empty()) {
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) home = user->pw_dir;
  }
  return platform::JoinPath(home, "Documents");
}

// pavento.ini beside the program; empty when there is none.
std::string IniText() {
  char program[4096];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return {};
  const std::string ini = platform::SplitPath(std::string(program, static_cast<std::size_t>(length))).folder + "pavento.ini";
  if (!platform::FileExists(ini)) return {};
  try {
    return platform::ReadTextFile(ini);
  } catch (const platform::FileError&) {
    return {};
  }
}

}  // namespace

int main(int argc, char** argv) {
  pavento::ConsoleWindow window;
  const auto transport = platform::ProgramTransport();
  pavento::FormSetup setup;
  setup.firstArgument = argc > 1 ? argv[1] : "";
  setup.documentsFolder = DocumentsFolder();
  setup.downloadHost = pavento::DownloadHost(Environment(std::string(pavento::kHostVariable).c_str()), IniText());
  pavento::RunJournal journal(platform::JournalFolder("Pavento"), window, *transport, setup);
  pavento::TForm15 form(journal.window(), journal.transport(), std::move(setup));
  const int exitCode = window.Run(form);
  journal.ProgramEnded(form, exitCode);
  return exitCode;
}
