// The Linux stand-in for the job window: status texts and the error box
// go to standard error, Ctrl+C presses "abbrechen", timers run at once.
#pragma once

#include <functional>
#include <string>

#include "brixolt/window.h"

namespace brixolt {

class ConsoleWindow : public brixolt::Window {
 public:
  ConsoleWindow();
  ~ConsoleWindow() override;

  void ShowStatus(std::string_view text, brixolt::StatusKind kind) override;
  void UseSmallStatusType() override {}
  void ShowField(brixolt::JobField field, std::string_view value) override;
  void SetProgressMax(int maximum) override;
  void SetProgressPosition(int position) override;
  void ShowProgress(bool visible) override;
  bool ShowPicture(const std::string& path) override;
  void ShowAnimation(bool) override {}
  void ProcessMessages() override;
  void OnCancel(std::function<void()> handler) override { onCancel_ = std::move(handler); }
  void Pause(int milliseconds) override;
  void ShowErrorBox(std::string_view message) override;
  void ArmCloseTimer(bool) override {}

 private:
  void PrintProgress();

  std::function<void()> onCancel_;
  std::string lastStatus_;
  bool statusShown_ = false;
  int progressMax_ = 100;
  int progressPosition_ = 0;
  bool progressVisible_ = false;
  int printedPercent_ = -1;
};

}  // namespace brixolt
