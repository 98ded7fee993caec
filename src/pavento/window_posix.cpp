#include "pavento/window_posix.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace pavento {

// Filled by the input and Ctrl+C threads, emptied by the window's thread.
// The threads own a share of it, so it outlives the window if they do.
struct ConsoleWindow::Inbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Message> messages;

  void Post(Message message) {
    {
      std::lock_guard lock(mutex);
      messages.push_back(std::move(message));
    }
    arrived.notify_one();
  }
  Message Wait() {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [this] { return !messages.empty(); });
    Message message = std::move(messages.front());
    messages.pop_front();
    return message;
  }
  std::optional<Message> TryTake() {
    std::lock_guard lock(mutex);
    if (messages.empty()) return std::nullopt;
    Message message = std::move(messages.front());
    messages.pop_front();
    return message;
  }
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kCounterInterval = std::chrono::milliseconds(250);

constexpr const char* kCaptions[] = {"Access 2007", "Access 2010", "Access 2013", "Access 2016"};
constexpr std::string_view kChoices[] = {"2007", "2010", "2013", "2016"};

void PrintLine(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// "Laden ... 1500 KB" and "Laden ... 1501 KB" have the same shape.
std::string Shape(std::string_view text) {
  std::string shape;
  for (char c : text) {
    if (c < '0' || c > '9') shape.push_back(c);
  }
  return shape;
}

std::string_view TrimLine(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

ConsoleWindow::ConsoleWindow() : inbox_(std::make_shared<Inbox>()) {
  // Ctrl+C becomes a message; every thread started from here on inherits
  // the block, so only the waiting thread below takes the signal.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
  std::thread([inbox = inbox_, interrupt] {
    for (;;) {
      int signal = 0;
      if (sigwait(&interrupt, &signal) == 0) inbox->Post({Message::Kind::Interrupt, {}});
    }
  }).detach();

  std::thread([inbox = inbox_] {
    std::string pending;
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(n));
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        inbox->Post({Message::Kind::Line, pending.substr(0, end)});
        pending.erase(0, end + 1);
      }
    }
    if (!pending.empty()) inbox->Post({Message::Kind::Line, pending});
    inbox->Post({Message::Kind::EndOfInput, {}});
  }).detach();
}

ConsoleWindow::~ConsoleWindow() = default;

int ConsoleWindow::Run(FormEvents& form) {
  form_ = &form;
  PrintLine("ACCESS Laufzeitversion");
  PrintRadioButtons();
  PrintLine("[herunterladen und installieren]  [abbrechen]");
  Dispatch(&FormEvents::FormShow);
  while (!closed_) {
    FlushStatus(true);
    if (held_.empty()) {
      Handle(inbox_->Wait());
    } else {
      const Message message = std::move(held_.front());
      held_.pop_front();
      Handle(message);
    }
  }
  FlushStatus(true);
  form_ = nullptr;
  return exitCode_;
}

void ConsoleWindow::Handle(const Message& message) {
  switch (message.kind) {
    case Message::Kind::Interrupt:
      Dispatch(&FormEvents::Button2Click);
      return;
    case Message::Kind::EndOfInput:
      // The close box: nothing under way is cut short.
      closeBoxPressed_ = true;
      if (depth_ == 0 && !closed_) {
        closed_ = true;
        exitCode_ = 1;
      }
      return;
    case Message::Kind::Line:
      break;
  }
  const std::string_view line = TrimLine(message.text);
  if (line.empty()) return;
  if (line == "herunterladen und installieren") return Dispatch(&FormEvents::Button1Click);
  if (line == "abbrechen") return Dispatch(&FormEvents::Button2Click);
  for (std::size_t i = 0; i < std::size(kChoices); ++i) {
    if (line == kChoices[i]) {
      Check(static_cast<RadioButton>(i));
      return;
    }
  }
  PrintLine("Unbekannte Eingabe \"" + std::string(line) +
            "\"; möglich sind 2007, 2010, 2013, 2016, \"herunterladen und installieren\" und \"abbrechen\".");
}

// The standard error box for an error that escapes an event, as the
// window library would show it.
void ConsoleWindow::Dispatch(void (FormEvents::*event)()) {
  ++depth_;
  try {
    (form_->*event)();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
  --depth_;
  if (depth_ == 0 && closeBoxPressed_ && !closed_) {
    closed_ = true;
    exitCode_ = 1;
  }
}

bool ConsoleWindow::Checked(RadioButton button) const { return checked_[static_cast<std::size_t>(button)]; }

void ConsoleWindow::Check(RadioButton button) {
  const std::size_t chosen = static_cast<std::size_t>(button);
  if (checked_[chosen]) return;
  for (std::size_t i = 0; i < checked_.size(); ++i) checked_[i] = i == chosen;
  FlushStatus(true);
  PrintRadioButtons();
}

void ConsoleWindow::PrintRadioButtons() {
  std::string line;
  for (std::size_t i = 0; i < checked_.size(); ++i) {
    if (i > 0) line += "  ";
    line += checked_[i] ? "(x) " : "( ) ";
    line += kCaptions[i];
  }
  PrintLine(line);
}

void ConsoleWindow::ShowStatus(std::string_view text) {
  const auto now = Clock::now();
  std::string shape = Shape(text);
  if (shape == printedShape_ && now - printedAt_ < kCounterInterval) {
    heldStatus_ = std::string(text);
    return;
  }
  // A different text must not hide the counter's last value.
  if (shape != printedShape_) FlushStatus(true);
  heldStatus_.reset();
  if (text == printedStatus_) return;
  PrintLine(text);
  printedStatus_ = std::string(text);
  printedShape_ = std::move(shape);
  printedAt_ = now;
}

void ConsoleWindow::FlushStatus(bool evenIfRecent) {
  if (!heldStatus_) return;
  if (!evenIfRecent && Clock::now() - printedAt_ < kCounterInterval) return;
  std::string held = std::move(*heldStatus_);
  heldStatus_.reset();
  if (held == printedStatus_) return;
  PrintLine(held);
  printedStatus_ = std::move(held);
  printedAt_ = Clock::now();
}

void ConsoleWindow::ShowErrorBox(std::string_view message) {
  FlushStatus(true);
  PrintLine("Fehler: " + std::string(message));
}

void ConsoleWindow::ProcessMessages() {
  while (auto message = inbox_->TryTake()) {
    const bool cancels = message->kind == Message::Kind::Interrupt || TrimLine(message->text) == "abbrechen";
    if (depth_ > 0 && !cancels) {
      held_.push_back(std::move(*message));
    } else {
      Handle(*message);
    }
  }
  FlushStatus(false);
}

void ConsoleWindow::Close() {
  if (closed_) return;
  closed_ = true;
  exitCode_ = 0;
}

}  // namespace pavento
