// Brixolt's job window on Windows, drawn with the system's own controls.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "brixolt/window.h"
#include "resources.h"

namespace platform {
class BoxPicture;
class Win32Form;
struct Animation;
}  // namespace platform

namespace brixolt {

class Win32Window final : public brixolt::Window {
 public:
  // Creates and shows the window, centred. Throws std::runtime_error when
  // it cannot be created (no desktop to show it on).
  Win32Window(HINSTANCE instance, int iconId, int animationId);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  void ShowStatus(std::string_view text, brixolt::StatusKind kind) override;
  void UseSmallStatusType() override;
  void ShowField(brixolt::JobField field, std::string_view value) override;
  void SetProgressMax(int maximum) override;
  void SetProgressPosition(int position) override;
  void ShowProgress(bool visible) override;
  bool ShowPicture(const std::string& path) override;
  void ShowAnimation(bool visible) override;
  void ProcessMessages() override;
  void OnCancel(std::function<void()> handler) override { onCancel_ = std::move(handler); }
  void Pause(int milliseconds) override;
  void ShowErrorBox(std::string_view message) override;
  void ArmCloseTimer(bool armed) override;

  // Runs the message loop until Timer1 fires (true), or until the window is
  // closed before that (false).
  bool WaitForTimer1();
  // While the job runs, closing the window presses "abbrechen" and the
  // window goes once the job has returned.
  void SetJobRunning(bool running) { jobRunning_ = running; }
  bool CloseRequested() const { return closeRequested_; }
  bool CloseTimerArmed() const { return closeTimerArmed_; }
  // Runs the message loop until the window is gone.
  void RunUntilClosed();

 private:
  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void OnTimer(UINT_PTR id);
  void DrawItem(const DRAWITEMSTRUCT& item) const;

  std::unique_ptr<platform::Win32Form> form_;
  HWND label1_ = nullptr;
  HWND eurl_ = nullptr;
  HWND lhinw_ = nullptr;
  HWND anim_ = nullptr;
  HWND pic_ = nullptr;
  HWND pbar_ = nullptr;
  HWND button2_ = nullptr;
  HFONT font_ = nullptr;
  HFONT statusFont_ = nullptr;
  HFONT smallStatusFont_ = nullptr;
  HFONT buttonFont_ = nullptr;
  std::unique_ptr<platform::Animation> animation_;
  std::unique_ptr<platform::BoxPicture> picture_;
  std::size_t animationFrame_ = 0;
  std::function<void()> onCancel_;
  bool timer1Fired_ = false;
  bool closeTimerArmed_ = false;
  bool jobRunning_ = false;
  bool closeRequested_ = false;
};

}  // namespace brixolt
