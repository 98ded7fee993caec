// Pavento on Windows: one window; the target folder is the first argument,
// else the user's Documents folder.
#include "pavento/PaventoU.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <exception>
#include <string>
#include <vector>

#include "pavento/run_journal.h"
#include "pavento/settings.h"
#include "pavento/window_win32.h"
#include "platform/files.h"
#include "platform/journal_folder.h"
#include "platform/paths.h"
#include "platform/program_transport.h"
#include "platform/args_win32.h"
#include "platform/text_win32.h"
#include "resources.h"

namespace {

std::string Environment(std::string_view name) {
  const std::wstring wide = platform::Wide(name);
  const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
  value.resize(length);
  return platform::Narrow(value);
}

std::string DocumentsFolder() {
  PWSTR folder = nullptr;
  std::string result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder))) result = platform::Narrow(folder);
  CoTaskMemFree(folder);
  return result;
}

// pavento.ini beside the program; empty when there is none.
std::string IniText() {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0) return {};
    if (length < program.size()) {
      program.resize(length);
      break;
    }
    program.resize(program.size() * 2);
  }
  const std::string ini = platform::SplitPath(platform::Narrow(program)).folder + "pavento.ini";
  if (!platform::FileExists(ini)) return {};
  try {
    return platform::ReadTextFile(ini);
  } catch (const platform::FileError&) {
    return {};
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // The shell may hand the start of a file to COM objects.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::vector<std::string> arguments = platform::CommandLineArguments();
  platform::UseSystemAnsiCodePage();
  try {
    pavento::Win32Window window(instance, KORVANEL_ICON);
    const auto transport = platform::ProgramTransport();
    pavento::FormSetup setup;
    setup.firstArgument = arguments.empty() ? std::string() : arguments.front();
    setup.documentsFolder = DocumentsFolder();
    setup.downloadHost = pavento::DownloadHost(Environment(pavento::kHostVariable), IniText());
    pavento::RunJournal journal(platform::JournalFolder("Pavento"), window, *transport, setup);
    pavento::TForm15 form(journal.window(), journal.transport(), std::move(setup));
    window.Run(form);
    journal.ProgramEnded(form, 0);
    return 0;
  } catch (const std::exception&) {
    // No window could be made: there is nobody to tell.
    return 1;
  }
}
