// What the picture routines reach of the main window, and nothing more: the
// status line, the progress bar, the picture box, a pause and the cancel
// test.
#pragma once

#include <string>
#include <string_view>

#include "brixolt/woocommerce/status_line.h"

namespace brixolt {

class PictureSurface {
 public:
  virtual ~PictureSurface() = default;

  // The status line, then pending window messages run.
  virtual void ShowStatus(std::string_view text) = 0;
  // An error status that makes the outcome "ERROR"; the run goes on.
  virtual void ShowError(const ErrorStatus& status) = 0;
  // One picture that failed ("Fehler bei : ..."), no error for the outcome.
  virtual void ShowItemFailure(std::string_view text) = 0;
  virtual void SetProgressMax(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void ShowProgress(bool visible) = 0;
  // False when the picture box cannot show the file.
  virtual bool ShowPicture(const std::string& path) = 0;
  virtual void Pause(int milliseconds) = 0;
  // False unless "abbrechen" was pressed; then the job ends from here.
  virtual bool TestAbbruch() = 0;
};

}  // namespace brixolt
