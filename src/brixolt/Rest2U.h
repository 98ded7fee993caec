// TForm17, the job window's logic: job start, article reader, dispatcher,
// final block and cancellation. The window itself is a brixolt::Window.
//
// The names are the system's own, from the days of its first window:
//   TForm17      the job window (Form 17 of the first program)
//   Timer1Timer  the job start, 250 ms after the window opened
//   Timer2       the close timer: the window closes 1000 ms after a job
//                that completed (Window::ArmCloseTimer)
//   RunBefehl    the dispatcher ("Befehl": command), with its final block
//   LHinw        the status line ("Hinweis": notice); beside its text it
//                holds whether the job failed (StatusLine)
//   TestAbbruch  the cancel test; abbrechen is the cancel flag
//   ShopGes      the job record ("Shop gesamt"): host, user, pw, fn, the
//                articles and the text block Page
//   MemoArr      the job file's lines; Memo2 the order list's lines
//   EURL, ECK, ECS, ecmd, Eofn
//                the job view's fields: URL, consumer key, secret, command,
//                outcome file (JobField); only the command is kept here
//   eZus, eZus2, eZus3
//                work fields of the catalogue upload: the article number,
//                main and sub-category being worked on ("Zusatz": extra)
//   pppl, flwid  an article's height and width (TShopartikel)
#pragma once

#include <string>
#include <vector>

#include "brixolt/job_end.h"
#include "brixolt/outcome_file.h"
#include "brixolt/woocommerce/frame.h"
#include "brixolt/woocommerce/picture_surface.h"
#include "brixolt/woocommerce/shop_result.h"
#include "brixolt/woocommerce/status_line.h"
#include "brixolt/woocommerce/types.h"
#include "platform/http.h"
#include "brixolt/window.h"

namespace brixolt {

// Carries JobEnd::Cancelled from TestAbbruch out of every branch to Run.
// Deliberately not a std::exception: nothing may swallow it.
struct ProgramEnd {};

// The picture routines see it only as their PictureSurface.
class TForm17 : public PictureSurface {
 public:
  TForm17(brixolt::Window& window, platform::Transport& transport, std::string firstArgument);

  void FormCreate();
  JobEnd Timer1Timer();
  JobEnd RunBefehl();
  void Button2Click() { abbrechen = true; }
  // False when "abbrechen" was not pressed; else Cancel(JobEnd::Cancelled).
  bool TestAbbruch() override;
  // The one cancel path: "ERROR abgebrochen" into the outcome file. For
  // JobEnd::Cancelled the status shows "ERROR ABBRUCH" and ProgramEnd is
  // thrown; JobEnd::CancelledWindowStays is returned.
  JobEnd Cancel(JobEnd how);
  void GetShopartikel(int i);

  // The whole job as the window's event loop would run it; returns the exit
  // code of how it ended (job_end.h).
  int Run();
  JobEnd End() const { return end_; }

  // What the command branches reach through the main window.
  void ShowStatus(std::string_view text) override;  // and let messages run
  void ShowError(const ErrorStatus& status) override;
  void ShowItemFailure(std::string_view text) override;
  void SetProgressMax(int maximum) override { window_.SetProgressMax(maximum); }
  void SetProgressPosition(int position) override { window_.SetProgressPosition(position); }
  void ShowProgress(bool visible) override { window_.ShowProgress(visible); }
  bool ShowPicture(const std::string& path) override { return window_.ShowPicture(path); }
  void Pause(int milliseconds) override { window_.Pause(milliseconds); }
  void ShowError(std::string_view text);   // an error status, and let messages run
  // The error status a shop's answer asks for, if any.
  void Show(const ShopResult& result);
  void Note(std::string_view text) { window_.Note(text); }  // for the journal only
  // The one writer of every file Korvanel reads: the outcome line or the
  // order list, beside the target first, then renamed over it.
  void WriteOutcome(const OutcomeFile& file);
  brixolt::Window& window() { return window_; }
  // A job view field and what the window shows of it.
  void SetField(brixolt::JobField field, std::string& member, std::string value);
  // What the window shows of a job view field that the job record holds.
  void ShowField(brixolt::JobField field, std::string_view value);
  ShopAccess& access() { return access_; }
  // The first line of the outcome file or order list this run wrote; empty
  // when it wrote none.
  const std::string& OutcomeWritten() const { return outcomeWritten_; }

  TShopGes ShopGes;
  std::vector<std::string> MemoArr;
  std::vector<std::string> Memo2;  // the order list
  StatusLine LHinw;
  bool abbrechen = false;

  // The job view: the command and the catalogue upload's work fields; the
  // URL, user, password and outcome path it shows are ShopGes's.
  std::string ecmd, eZus, eZus2, eZus3;

 private:
  void TakeKeyLines(const std::vector<std::string>& lines);
  void ReadArticleJob(const std::string& path);
  void ReadTextJob(const std::string& path);
  JobEnd RunJob();
  JobEnd FinalBlock();
  std::string CommandHead() const;
  bool RefuseIncompleteTextBlock();

  brixolt::Window& window_;
  ShopAccess access_;
  std::string argument_;
  std::string missingMarker_;
  std::string missingJobFile_;
  JobEnd end_ = JobEnd::NoJob;
  std::string outcomeWritten_;
};

}  // namespace brixolt
