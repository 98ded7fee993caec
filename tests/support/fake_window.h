// A window that records what the job logic shows, for unit tests.
#pragma once

#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "brixolt/window.h"

namespace testsupport {

class FakeWindow : public brixolt::Window {
 public:
  std::vector<std::string> statuses;
  std::vector<std::string> errorBoxes;
  std::vector<std::string> pictures;
  std::string url;
  bool smallType = false;
  bool closeTimerArmed = false;
  bool progressVisible = false;
  int progressMax = 0;
  int progressPosition = 0;
  int messageRuns = 0;
  // Presses "abbrechen" when this status text is shown.
  std::string cancelAtStatus;

  std::vector<brixolt::StatusKind> kinds;  // of each status shown

  void ShowStatus(std::string_view text, brixolt::StatusKind kind) override {
    statuses.emplace_back(text);
    kinds.push_back(kind);
    if (!cancelAtStatus.empty() && text == cancelAtStatus) pendingCancel_ = true;
  }
  void UseSmallStatusType() override { smallType = true; }
  void ShowField(brixolt::JobField field, std::string_view value) override {
    if (field == brixolt::JobField::EURL) url = value;
  }
  void SetProgressMax(int maximum) override { progressMax = maximum; }
  void SetProgressPosition(int position) override { progressPosition = position; }
  void ShowProgress(bool visible) override { progressVisible = visible; }
  // Shown, and recorded, when this says so; by default an existing file with
  // one of the picture box's extensions.
  std::function<bool(const std::string&)> canShow = [](const std::string& path) {
    static const char* const kExtensions[] = {".jpg", ".jpeg", ".gif", ".bmp", ".ico", ".emf", ".wmf", ".tif", ".tiff"};
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool known = false;
    for (const char* extension : kExtensions) known = known || lower.ends_with(extension);
    return known && std::ifstream(path).good();
  };
  bool ShowPicture(const std::string& path) override {
    if (!canShow(path)) return false;
    pictures.push_back(path);
    return true;
  }
  void ShowAnimation(bool) override {}
  void ProcessMessages() override {
    ++messageRuns;
    if (pendingCancel_ && onCancel_) {
      pendingCancel_ = false;
      onCancel_();
    }
  }
  void OnCancel(std::function<void()> handler) override { onCancel_ = std::move(handler); }
  void Pause(int) override {}
  void ShowErrorBox(std::string_view message) override { errorBoxes.emplace_back(message); }
  void ArmCloseTimer(bool armed) override { closeTimerArmed = armed; }

 private:
  std::function<void()> onCancel_;
  bool pendingCancel_ = false;
};

}  // namespace testsupport
