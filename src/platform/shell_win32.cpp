// Starting a file the way Explorer does: ShellExecuteEx with the verb, and
// the started process's handle kept to wait for it.
#include <windows.h>
#include <shellapi.h>

#include "platform/shell.h"
#include "platform/text_win32.h"

namespace platform {
namespace {

class WindowsProcess final : public StartedProcess {
 public:
  explicit WindowsProcess(HANDLE process) : process_(process) {}
  ~WindowsProcess() override {
    if (process_ != nullptr) CloseHandle(process_);
  }
  WindowsProcess(const WindowsProcess&) = delete;
  WindowsProcess& operator=(const WindowsProcess&) = delete;

  bool WaitForEnd(int milliseconds) override {
    // The shell may hand a document to a program that was already running;
    // then there is no process of our own to wait for.
    if (process_ == nullptr) return true;
    return WaitForSingleObject(process_, static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds)) == WAIT_OBJECT_0;
  }

  std::optional<int> ExitCode() override {
    DWORD code = 0;
    if (process_ == nullptr || !WaitForEnd(0) || !GetExitCodeProcess(process_, &code)) return std::nullopt;
    return static_cast<int>(code);
  }

 private:
  HANDLE process_;
};

}  // namespace

std::unique_ptr<StartedProcess> StartFile(const ShellStart& start) {
  const std::wstring verb = Wide(start.verb);
  const std::wstring file = Wide(start.file);
  const std::wstring parameters = Wide(start.parameters);
  const std::wstring folder = Wide(start.folder);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = verb.empty() ? nullptr : verb.c_str();
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = start.showMode;
  if (!ShellExecuteExW(&info)) return nullptr;
  return std::make_unique<WindowsProcess>(info.hProcess);
}

}  // namespace platform
