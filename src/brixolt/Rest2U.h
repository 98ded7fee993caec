// TForm17, the job window's logic: job start, article reader, dispatcher,
// final block and cancellation. The window itself is a platform::Window.
#pragma once

#include <string>
#include <vector>

#include "brixolt/woocommerce/frame.h"
#include "brixolt/woocommerce/status_line.h"
#include "brixolt/woocommerce/types.h"
#include "platform/http.h"
#include "platform/window.h"

namespace brixolt {

// Ends the program at once with this exit code (a cancel caught by
// TestAbbruch). Deliberately not a std::exception: nothing may swallow it.
struct ProgramEnd {
  int exitCode;
};

class TForm17 {
 public:
  TForm17(platform::Window& window, platform::Transport& transport, std::string firstArgument);

  void FormCreate();
  void Timer1Timer();
  int RunBefehl();
  void Button2Click() { abbrechen = true; }
  bool TestAbbruch();
  void GetShopartikel(int i);

  // The whole job as the window's event loop would run it; returns the exit
  // code: 0 where the window closes by itself, 1 where it stays open.
  int Run();

  // What the command branches reach through the main window.
  void ShowStatus(std::string_view text);  // and let messages run
  void WriteOutcome(const std::string& line);
  platform::Window& window() { return window_; }
  // A job view field and what the window shows of it.
  void SetField(platform::JobField field, std::string& member, std::string value);
  ShopAccess& access() { return access_; }

  TShopGes ShopGes;
  std::vector<std::string> MemoArr;
  std::vector<std::string> Memo2;  // the order list
  StatusLine LHinw;
  bool abbrechen = false;

  // The job view.
  std::string EURL, ECK, ECS, ecmd, Eofn, eZus, eZus2, eZus3;

 private:
  void TakeKeyLines(const std::vector<std::string>& lines);
  void ReadArticleJob(const std::string& path);
  void ReadTextJob(const std::string& path);
  void FinalBlock();
  std::string CommandHead() const;
  bool RefuseIncompleteTextBlock();

  platform::Window& window_;
  ShopAccess access_;
  std::string argument_;
  std::string missingMarker_;
  std::string missingJobFile_;
  bool closeTimerArmed_ = false;
};

}  // namespace brixolt
