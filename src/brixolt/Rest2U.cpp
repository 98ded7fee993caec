#include "brixolt/Rest2U.h"

#include <stdexcept>

#include "brixolt/branches.h"
#include "brixolt/job_file.h"
#include "brixolt/messages.h"
#include "brixolt/outcome_file.h"
#include "brixolt/woocommerce/orders.h"
#include "platform/files.h"
#include "platform/text.h"

namespace brixolt {

TForm17::TForm17(brixolt::Window& window, platform::Transport& transport, std::string firstArgument)
    : LHinw(window), window_(window), access_{transport}, argument_(std::move(firstArgument)) {}

void TForm17::FormCreate() {
  MemoArr.clear();
  abbrechen = false;
  window_.OnCancel([this] { Button2Click(); });
}

void TForm17::ShowStatus(std::string_view text) {
  LHinw.Set(text);
  window_.ProcessMessages();
}

void TForm17::ShowError(std::string_view text) {
  LHinw.SetError(text);
  window_.ProcessMessages();
}

void TForm17::ShowError(const ErrorStatus& status) {
  LHinw.SetError(status);
  window_.ProcessMessages();
}

void TForm17::ShowItemFailure(std::string_view text) {
  LHinw.SetItemFailed(text);
  window_.ProcessMessages();
}

void TForm17::Show(const ShopResult& result) {
  if (result.status) ShowError(*result.status);
}

void TForm17::SetField(brixolt::JobField field, std::string& member, std::string value) {
  member = std::move(value);
  window_.ShowField(field, member);
}

void TForm17::ShowField(brixolt::JobField field, std::string_view value) { window_.ShowField(field, value); }

int TForm17::Run() {
  FormCreate();
  end_ = RunJob();
  return ExitCode(end_);
}

JobEnd TForm17::RunJob() {
  try {
    return Timer1Timer();
  } catch (const ProgramEnd&) {
    return JobEnd::Cancelled;
  } catch (const std::exception& error) {
    window_.ArmCloseTimer(false);
    window_.ShowErrorBox(error.what());
    return JobEnd::ErrorBox;
  }
}

// ---------------------------------------------------------------- job start

JobEnd TForm17::Timer1Timer() {
  window_.ShowAnimation(true);
  window_.ShowProgress(false);
  const bool articleJob = argument_.find(kArticleMarker) != std::string::npos;
  if (argument_.empty()) return JobEnd::NoJob;
  if (platform::Utf16Left(argument_, kJobPrefix.size()) != kJobPrefix) return JobEnd::NoJob;
  const std::string path = JobFilePath(argument_);
  if (articleJob) {
    if (platform::FileExists(path)) {
      ReadArticleJob(path);
    } else {
      missingJobFile_ = path;
    }
  } else {
    ReadTextJob(path);
  }
  const JobEnd end = RunBefehl();
  window_.ShowAnimation(false);
  return end;
}

// The job view shows what the job record holds; nothing is kept twice.
void TForm17::TakeKeyLines(const std::vector<std::string>& lines) {
  const KeyLines keys = ReadKeyLines(lines);
  ShopGes.host = keys.host;
  ShowField(brixolt::JobField::EURL, ShopGes.host);
  ShopGes.user = keys.user;
  ShowField(brixolt::JobField::ECK, ShopGes.user);
  ShopGes.pw = keys.pw;
  ShowField(brixolt::JobField::ECS, ShopGes.pw);
  SetField(brixolt::JobField::ecmd, ecmd, keys.what);
  ShopGes.fn = keys.fn;
  ShowField(brixolt::JobField::Eofn, ShopGes.fn);
}

void TForm17::ReadArticleJob(const std::string& path) {
  MemoArr = platform::SplitLines(platform::ReadTextFile(path));
  TakeKeyLines(MemoArr);

  const int count = ArticleCount(MemoArr.size());
  if (count > kMaxArtikel) {
    throw std::runtime_error(
        platform::Fill(messages::kTooManyArticles, {std::to_string(count), std::to_string(kMaxArtikel)}));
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
  ShowError(platform::Fill(messages::kMissingMarker, {missingMarker_}));
  return true;
}

JobEnd TForm17::RunBefehl() {
  const std::string& command = ecmd;
  const std::string head = CommandHead();
  // Whether any row of the command table (the whole command, or its first
  // 15 characters) matched.
  bool recognised = false;
  const auto matches = [&recognised](bool row) {
    recognised = recognised || row;
    return row;
  };

  if (matches(command == "TVMAIL") && !RefuseIncompleteTextBlock()) {
    if (const BranchEnd end = RunMailFooter(*this)) return *end;
  }
  if (matches(command == "SetEinstellungen")) {
    ShowField(brixolt::JobField::EURL, ShopGes.host + "/settings/advanced");
  }
  if (matches(command == "GetBestellungen")) {
    ShowStatus("Bestellungen abrufen");
    // The order list takes the outcome file's place.
    Memo2 = BestellungenToText(WooGetBestellungen(access_, ShopGes));
    WriteOutcome(OrderListFile(Memo2));
  }
  if (matches(head == "SetBestellungen")) {
    ShowStatus("Bestellungen erledigt");
    const int orderNumber = OrderNumberOfCommand(command);
    const ShopResult completed = WooSetBestellungErledigt(access_, ShopGes, orderNumber);
    Show(completed);
    // A refused completion leaves its error on the status line.
    if (completed.Accepted()) ShowStatus("OK");
  }
  for (const std::string_view page : {"SetAGB", "SetVERS", "SetDATS"}) {
    if (matches(head == page) && !RefuseIncompleteTextBlock()) {
      if (const BranchEnd end = RunPageCommand(*this, page)) return *end;
    }
  }
  if (matches(head == "PRODAnl")) {
    if (const BranchEnd end = RunCatalogueUpload(*this)) return *end;
  }
  for (const std::string_view pictures : {"PICSUpl", "PICSUplALL", "PICSDelALL"}) {
    if (matches(head == pictures) && !RefuseIncompleteTextBlock()) {
      if (const BranchEnd end = RunPictureCommand(*this, pictures)) return *end;
    }
  }
  if (!recognised) {
    // Korvanel reads "OK" as it always did; whoever reads the journal learns why nothing happened.
    Note(platform::Fill(messages::kNoCommand, {command}));
  }
  return FinalBlock();
}

// The outcome follows the status line: an error status makes it "ERROR".
JobEnd TForm17::FinalBlock() {
  const bool failed = LHinw.HasError();
  window_.ArmCloseTimer(false);
  if (failed) {
    WriteOutcome(OutcomeLine(kOutcomeError));
    return JobEnd::Failed;
  }
  ShowStatus("fertig");
  window_.ArmCloseTimer(true);
  // GetBestellungen's order list has taken the outcome's place.
  if (CommandHead() != "GetBestellungen") WriteOutcome(OutcomeLine(kOutcomeOk));
  return JobEnd::Completed;
}

void TForm17::WriteOutcome(const OutcomeFile& file) {
  if (ShopGes.fn.empty()) {
    if (!missingJobFile_.empty()) {
      throw std::runtime_error(platform::Fill(messages::kJobFileMissing, {missingJobFile_}));
    }
    throw std::runtime_error(std::string(messages::kNoOutcomeFile));
  }
  platform::WriteFileAtomic(ShopGes.fn, file.bytes);
  outcomeWritten_ = file.firstLine;
}

bool TForm17::TestAbbruch() {
  window_.ProcessMessages();
  if (abbrechen) Cancel(JobEnd::Cancelled);  // does not come back
  return false;
}

JobEnd TForm17::Cancel(JobEnd how) {
  WriteOutcome(OutcomeLine(kOutcomeCancelled));
  if (how == JobEnd::CancelledWindowStays) return how;
  LHinw.SetCancelled();
  throw ProgramEnd{};
}

}  // namespace brixolt
