// Brixolt on Windows: Korvanel starts it with "-fn:=PATH". The window shows
// itself, Timer1 starts the job 250 ms later, and the window closes by
// itself after a completed job or stays open showing what went wrong.
// The job logic first: windows.h defines DELETE, a name the frame uses.
#include "brixolt/Rest2U.h"
#include "brixolt/job_journal.h"

#include <windows.h>
#include <objbase.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/journal_folder.h"
#include "platform/program_transport.h"
#include "platform/args_win32.h"
#include "platform/text_win32.h"
#include "brixolt/window_win32.h"
#include "resources.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::vector<std::string> arguments = platform::CommandLineArguments();
  platform::UseSystemAnsiCodePage();
  try {
    const std::string argument = arguments.empty() ? std::string() : arguments.front();
    brixolt::Win32Window window(instance, KORVANEL_ICON, KORVANEL_ANIMATION);
    const auto transport = platform::ProgramTransport();
    brixolt::JobJournal journal(platform::JournalFolder("Brixolt"), window, *transport, argument);
    brixolt::TForm17 form(journal.window(), journal.transport(), argument);
    if (!window.WaitForTimer1()) {
      journal.ProgramEnded(0);
      return 0;
    }
    window.SetJobRunning(true);
    const int result = form.Run();
    window.SetJobRunning(false);
    journal.JobEnded(form);
    // 0 without the close timer: TestAbbruch ended the program at once.
    if (result != 0 || window.CloseTimerArmed() || window.CloseRequested()) window.RunUntilClosed();
    journal.ProgramEnded(0);
    return 0;
  } catch (const std::exception&) {
    // No window could be made: there is nobody to tell.
    return 1;
  }
}
