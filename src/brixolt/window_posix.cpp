#include "brixolt/window_posix.h"

#include <signal.h>

#include <csignal>
#include <cstdio>

#include "platform/picture.h"

namespace brixolt {
namespace {

volatile std::sig_atomic_t cancelPressed = 0;

void OnInterrupt(int) { cancelPressed = 1; }

void PrintLine(std::string_view text) {
  // One line per status: a multi-line shop answer stays on one line.
  std::string line;
  line.reserve(text.size() + 1);
  for (const char c : text) line.push_back(c == '\r' || c == '\n' ? ' ' : c);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

ConsoleWindow::ConsoleWindow() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // A second Ctrl+C ends the program the usual way, should a request hang.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}

ConsoleWindow::~ConsoleWindow() { std::signal(SIGINT, SIG_DFL); }

void ConsoleWindow::ShowStatus(std::string_view text, brixolt::StatusKind) {
  if (statusShown_ && text == lastStatus_) return;
  statusShown_ = true;
  lastStatus_.assign(text);
  PrintLine(text);
}

void ConsoleWindow::ShowField(brixolt::JobField field, std::string_view value) {
  // Only the URL is visible in the window; the secret never is.
  if (field == brixolt::JobField::EURL) PrintLine("URL " + std::string(value));
}

void ConsoleWindow::SetProgressMax(int maximum) {
  progressMax_ = maximum;
  PrintProgress();
}

void ConsoleWindow::SetProgressPosition(int position) {
  progressPosition_ = position;
  PrintProgress();
}

void ConsoleWindow::ShowProgress(bool visible) {
  if (visible == progressVisible_) return;
  progressVisible_ = visible;
  printedPercent_ = -1;
  PrintProgress();
}

void ConsoleWindow::PrintProgress() {
  if (!progressVisible_ || progressMax_ <= 0) return;
  const long long clamped = std::max(0, std::min(progressPosition_, progressMax_));
  const int percent = static_cast<int>(clamped * 100 / progressMax_);
  if (percent == printedPercent_) return;
  printedPercent_ = percent;
  PrintLine("[" + std::to_string(percent) + " %]");
}

bool ConsoleWindow::ShowPicture(const std::string& path) { return platform::CanShowPicture(path); }

void ConsoleWindow::ProcessMessages() {
  if (cancelPressed && onCancel_) {
    cancelPressed = 0;
    onCancel_();
  }
}

// Like the timers, the pauses only give a window time to draw itself.
void ConsoleWindow::Pause(int) {}

void ConsoleWindow::ShowErrorBox(std::string_view message) { PrintLine(message); }

}  // namespace brixolt
