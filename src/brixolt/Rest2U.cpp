#include "brixolt/Rest2U.h"

#include <stdexcept>

#include "brixolt/branches.h"
#include "brixolt/job_file.h"
#include "brixolt/woocommerce/orders.h"
#include "platform/files.h"
#include "platform/text.h"

namespace brixolt {

TForm17::TForm17(platform::Window& window, platform::Transport& transport, std::string firstArgument)
    : LHinw(window), window_(window), access_{transport, LHinw}, argument_(std::move(firstArgument)) {}

void TForm17::FormCreate() {
  MemoArr.clear();
  abbrechen = false;
  window_.OnCancel([this] { Button2Click(); });
}

void TForm17::ShowStatus(std::string_view text) {
  LHinw.Set(text);
  window_.ProcessMessages();
}

void TForm17::SetField(platform::JobField field, std::string& member, std::string value) {
  member = std::move(value);
  window_.ShowField(field, member);
}

int TForm17::Run() {
  FormCreate();
  try {
    Timer1Timer();
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  } catch (const std::exception& error) {
    closeTimerArmed_ = false;
    window_.ArmCloseTimer(false);
    window_.ShowErrorBox(error.what());
  }
  return closeTimerArmed_ ? 0 : 1;
}

// ---------------------------------------------------------------- job start

void TForm17::Timer1Timer() {
  window_.ShowAnimation(true);
  window_.ShowProgress(false);
  const std::string argument = argument_;
  const bool articleJob = argument.find(kArticleMarker) != std::string::npos;
  if (argument.empty()) return;
  if (platform::Utf16Left(argument, kJobPrefix.size()) != kJobPrefix) return;
  std::string path = platform::Utf16Mid(argument, kJobPrefix.size(), kMaxPathCharacters);
  if (articleJob) {
    path = platform::ReplaceAll(path, kArticleMarker, "1");
    if (platform::FileExists(path)) {
      ReadArticleJob(path);
    } else {
      missingJobFile_ = path;
    }
  } else {
    ReadTextJob(path);
  }
  RunBefehl();
  window_.ShowAnimation(false);
}

void TForm17::TakeKeyLines(const std::vector<std::string>& lines) {
  const KeyLines keys = ReadKeyLines(lines);
  SetField(platform::JobField::EURL, EURL, keys.host);
  ShopGes.host = EURL;
  SetField(platform::JobField::ECK, ECK, keys.user);
  ShopGes.user = ECK;
  SetField(platform::JobField::ECS, ECS, keys.pw);
  ShopGes.pw = ECS;
  SetField(platform::JobField::ecmd, ecmd, keys.what);
  SetField(platform::JobField::Eofn, Eofn, keys.fn);
  ShopGes.fn = Eofn;
}

void TForm17::ReadArticleJob(const std::string& path) {
  MemoArr = platform::SplitLines(platform::ReadTextFile(path));
  TakeKeyLines(MemoArr);
  if (ecmd == "PRODAnl") ShopGes.what = ecmd;

  const int count = ArticleCount(MemoArr.size());
  if (count > kMaxArtikel) {
    throw std::runtime_error("Die Auftragsdatei enthält " + std::to_string(count) +
                             " Artikel; mehr als " + std::to_string(kMaxArtikel) +
                             " Artikel können nicht übertragen werden. Es wurde nichts gesendet.");
  }
  ShowStatus("Lese KORVANEL-Daten ");
  window_.Pause(20);
  for (int i = 1; i <= count; ++i) GetShopartikel(i);
  ShowStatus("fertig");
  window_.Pause(20);
  TestAbbruch();
}

void TForm17::ReadTextJob(const std::string& path) {
  const std::vector<std::string> lines = platform::SplitLines(platform::ReadTextFile(path));
  TakeKeyLines(lines);
  ShopGes.Page = TextBlock(lines, &missingMarker_);
}

void TForm17::GetShopartikel(int i) { ReadArticle(i, MemoArr, ShopGes); }

// --------------------------------------------------------------- dispatcher

std::string TForm17::CommandHead() const { return platform::Utf16Left(ecmd, 15); }

bool TForm17::RefuseIncompleteTextBlock() {
  if (missingMarker_.empty()) return false;
  // Without both markers the block would be the whole file, secret included.
  ShowStatus("ERROR Die Auftragsdatei enthält kein \"" + missingMarker_ +
             "\"; der Text wurde nicht an den Shop gesendet.");
  return true;
}

int TForm17::RunBefehl() {
  const std::string& command = ecmd;
  const std::string head = CommandHead();

  if (command == "TVMAIL" && !RefuseIncompleteTextBlock()) {
    if (!RunMailFooter(*this)) return 0;
  }
  if (command == "SetEinstellungen") {
    SetField(platform::JobField::EURL, EURL, EURL + "/settings/advanced");
  }
  if (command == "GetBestellungen") {
    ShowStatus("Bestellungen abrufen");
    WooGetBestellungen(access_, ShopGes, Memo2, Eofn);
  }
  if (head == "SetBestellungen") {
    ShowStatus("Bestellungen erledigt");
    const int orderNumber = OrderNumberOfCommand(command);
    // A refused completion leaves its error on the status line.
    if (!WooSetBestellungErledigt(access_, ShopGes, orderNumber)) ShowStatus("OK");
  }
  for (const std::string_view page : {"SetAGB", "SetVERS", "SetDATS"}) {
    if (head == page && !RefuseIncompleteTextBlock()) {
      if (!RunPageCommand(*this, page)) return 0;
    }
  }
  if (head == "PRODAnl") {
    switch (RunCatalogueUpload(*this)) {
      case CatalogueEnd::Completed: break;
      case CatalogueEnd::StoppedEarly: return 0;
      case CatalogueEnd::Cancelled: return -1;
    }
  }
  for (const std::string_view pictures : {"PICSUpl", "PICSUplALL", "PICSDelALL"}) {
    if (head == pictures && !RefuseIncompleteTextBlock()) {
      if (!RunPictureCommand(*this, pictures)) return 0;
    }
  }
  FinalBlock();
  return 0;
}

void TForm17::FinalBlock() {
  const bool failed = LHinw.ShowsError();
  closeTimerArmed_ = false;
  window_.ArmCloseTimer(false);
  if (failed) {
    WriteOutcome("ERROR");
    return;
  }
  ShowStatus("fertig");
  closeTimerArmed_ = true;
  window_.ArmCloseTimer(true);
  if (CommandHead() != "GetBestellungen") WriteOutcome("OK");
}

void TForm17::WriteOutcome(const std::string& line) {
  if (ShopGes.fn.empty()) {
    if (!missingJobFile_.empty()) {
      throw std::runtime_error("Die Auftragsdatei \"" + missingJobFile_ +
                               "\" wurde nicht gefunden; es ist keine Ergebnisdatei bekannt.");
    }
    throw std::runtime_error(
        "Keine Ergebnisdatei angegeben: die Zeile \"fn\" der Auftragsdatei fehlt oder ist leer.");
  }
  platform::WriteFileAtomic(ShopGes.fn, line + "\r\n");
}

bool TForm17::TestAbbruch() {
  window_.ProcessMessages();
  if (!abbrechen) return false;
  WriteOutcome("ERROR abgebrochen");
  LHinw.Set("ERROR ABBRUCH");
  throw ProgramEnd{0};
}

}  // namespace brixolt
