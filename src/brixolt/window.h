// What the job logic needs from its window. The console stands in for it on
// Linux; the Win32 window draws the real one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace brixolt {

// The job view's fields (only EURL is visible; ECS would be masked).
enum class JobField { EURL, ECK, ECS, ecmd, Eofn, eZus, eZus2, eZus3 };

// What a status text is, besides its words: an error that makes the
// outcome "ERROR", one picture that failed while the run goes on, or the
// cancel that ends the program.
enum class StatusKind { Plain, Error, ItemFailed, Cancelled };

class Window {
 public:
  virtual ~Window() = default;

  // The status line LHinw.
  virtual void ShowStatus(std::string_view text, StatusKind kind) = 0;
  // 7 pt regular instead of 10 pt bold; never switched back.
  virtual void UseSmallStatusType() = 0;
  virtual void ShowField(JobField field, std::string_view value) = 0;

  virtual void SetProgressMax(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void ShowProgress(bool visible) = 0;
  // False when the picture box cannot show the file; the previous picture
  // then stays.
  virtual bool ShowPicture(const std::string& path) = 0;
  virtual void ShowAnimation(bool visible) = 0;

  // Let pending window messages run; a press of "abbrechen" is handled here.
  virtual void ProcessMessages() = 0;
  virtual void OnCancel(std::function<void()> handler) = 0;
  virtual void Pause(int milliseconds) = 0;

  // The standard error box for an error that escaped the job.
  virtual void ShowErrorBox(std::string_view message) = 0;
  // Timer2: an armed close timer closes the window 1000 ms later.
  virtual void ArmCloseTimer(bool armed) = 0;

  // A line for whoever reads the run's journal later; the window shows
  // nothing of it.
  virtual void Note(std::string_view) {}
};

}  // namespace brixolt
