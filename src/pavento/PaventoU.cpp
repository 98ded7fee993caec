#include "pavento/PaventoU.h"

#include <utility>

#include "pavento/messages.h"
#include "pavento/settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/signature.h"
#include "platform/text.h"

namespace pavento {
namespace {

using platform::Fill;

constexpr RadioButton kVersions[] = {RadioButton::A2007, RadioButton::A2010, RadioButton::A2013, RadioButton::A2016};

// Windows refuses these in a path; refusing them everywhere keeps a target
// folder valid on one system valid on the other.
bool IsForbiddenInPath(char c) {
  return static_cast<unsigned char>(c) < 0x20 || std::string_view("\"<>|*?").find(c) != std::string_view::npos;
}

// A folder text for a message: control characters would garble the box.
std::string Printable(std::string_view text) {
  std::string shown;
  for (char c : text) shown.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  return shown;
}

std::string DescribeStatus(const platform::HttpResponse& response) {
  std::string text = "HTTP " + std::to_string(response.status);
  if (!response.statusText.empty()) text += " " + response.statusText;
  return text;
}

}  // namespace

std::string_view DownloadPath(RadioButton version) {
  switch (version) {
    case RadioButton::A2007: return "/dnldat/MSA/2007/AccessRuntime.exe";
    case RadioButton::A2010: return "/dnldat/MSA/2010/AccessRuntime.exe";
    case RadioButton::A2013: return "/dnldat/MSA/2013/AccessRuntime_x86_de-de.exe";
    case RadioButton::A2016: return "/dnldat/MSA/2016/accessruntime_4288-1001_x86_de-de.exe";
  }
  return "/dnldat/MSA/2007/AccessRuntime.exe";
}

std::string TargetFile(std::string_view workpath) {
  for (char c : workpath) {
    if (IsForbiddenInPath(c)) {
      throw std::invalid_argument(Fill(messages::kBadTargetFolder, {Printable(workpath)}));
    }
  }
  return platform::JoinPath(workpath, kInstallerName);
}

std::string ProgressText(std::int64_t workCount) {
  return "Laden ... " + std::to_string(workCount / 1024) + " KB";
}

TForm15::TForm15(Window& window, platform::Transport& transport, FormSetup setup)
    : window_(window), transport_(transport), setup_(std::move(setup)) {
  window_.Check(RadioButton::A2007);
}

void TForm15::FormShow() {
  workpath_ = setup_.firstArgument.empty() ? setup_.documentsFolder : setup_.firstArgument;
  window_.ShowStatus(workpath_);
}

void TForm15::Button1Click() {
  // The buttons stay active during a download; pressing again changes nothing.
  if (downloading_) return;
  downloading_ = true;
  abandon_ = false;
  try {
    DownloadAndInstall();
  } catch (const std::exception& error) {
    // A transfer given up by "abbrechen" needs no box: the window is closing.
    if (!abandon_) window_.ShowErrorBox(error.what());
  }
  downloading_ = false;
}

void TForm15::DownloadAndInstall() {
  std::string_view path = DownloadPath(RadioButton::A2007);
  for (RadioButton version : kVersions) {
    if (window_.Checked(version)) path = DownloadPath(version);
  }
  if (!IsValidHost(setup_.downloadHost)) {
    throw std::runtime_error(Fill(messages::kBadDownloadHost, {Printable(setup_.downloadHost)}));
  }
  const std::string url = "http://" + setup_.downloadHost + std::string(path);

  const std::string target = TargetFile(workpath_);
  // An installer of an earlier run must not be started by mistake, so it
  // goes whatever happens next.
  if (platform::FileExists(target)) platform::RemoveFile(target);

  // The bytes go to disk as they come; until the signature is judged they
  // stay under a temporary name, which goes with `installer` on any way out.
  std::optional<platform::PendingFile> installer;
  Download(url, target, installer);
  if (abandon_) return;
  window_.ShowStatus("Update geladen");
  try {
    if (!installer) installer.emplace(target);  // an empty answer
    installer->Finish();
  } catch (const platform::FileError& error) {
    throw std::runtime_error(Fill(messages::kCannotSave, {error.what()}));
  }

  if (const std::string refusal = SignatureRefusal(installer->temporaryPath()); !refusal.empty()) {
    const bool removed = installer->Discard();
    window_.ShowStatus(removed ? Fill(messages::kDeleted, {refusal})
                               : Fill(messages::kNotDeleted, {refusal, installer->temporaryPath()}));
    return;
  }
  try {
    installer->Commit();
  } catch (const platform::FileError& error) {
    throw std::runtime_error(Fill(messages::kCannotSave, {error.what()}));
  }
  window_.ShowStatus("Update gespeichert");

  installerExitCode_ = StarteUndWarte("OPEN", target, "", "", 1, true);
  window_.Close();
}

std::string TForm15::SignatureRefusal(const std::string& file) {
  using Result = platform::SignatureCheck::Result;
  // A large file takes Windows a moment.
  if (platform::CanCheckSignatures()) window_.ShowStatus(messages::kCheckingSignature);
  const platform::SignatureCheck check = platform::CheckSignature(file);
  switch (check.result) {
    case Result::NotChecked:
      window_.ShowStatus(Fill(messages::kSignatureNotChecked, {check.cause}));
      return {};
    case Result::Refused:
      return Fill(messages::kNotSigned, {check.cause});
    case Result::Trusted:
      break;
  }
  if (check.signer != kInstallerSigner) {
    return Fill(messages::kSignedByOther, {Printable(check.signer)});
  }
  window_.ShowStatus(Fill(messages::kSignatureChecked, {kInstallerSigner}));
  return {};
}

void TForm15::Download(const std::string& url, const std::string& target,
                       std::optional<platform::PendingFile>& installer) {
  platform::HttpRequest request;
  request.url = url;
  request.headers = {{"Accept", std::string(kAccept)}, {"User-Agent", std::string(kUserAgent)}};
  request.acceptCookies = true;  // a transport follows no redirect (http.h)
  request.onProgress = [this](std::uint64_t received) {
    IdHTTP1Work(static_cast<std::int64_t>(received));
    return !abandon_;
  };
  // Why the sink gave the transfer up, for the merchant.
  std::string refusal;
  std::int64_t saved = 0;
  request.onBody = [&](const platform::HttpResponse& head, std::string_view bytes) {
    if (head.status < 200 || head.status >= 300) return true;  // an error page is not kept
    if (head.declaredLength > kLargestInstaller ||
        saved + static_cast<std::int64_t>(bytes.size()) > kLargestInstaller) {
      refusal = messages::kTooLarge;
      return false;
    }
    try {
      if (!installer) installer.emplace(target);
      installer->Append(bytes);
    } catch (const platform::FileError& error) {
      refusal = Fill(messages::kCannotSave, {error.what()});
      return false;
    }
    saved += static_cast<std::int64_t>(bytes.size());
    return true;
  };

  platform::HttpResponse response;
  try {
    response = transport_.Send(request);
  } catch (const platform::TransportError& error) {
    installer.reset();
    if (!refusal.empty()) throw std::runtime_error(refusal);
    throw std::runtime_error(Fill(messages::kDownloadFailed, {error.what()}));
  }
  if (response.status >= 300 && response.status < 400) {
    throw std::runtime_error(Fill(messages::kRedirected, {DescribeStatus(response)}));
  }
  if (response.status < 200 || response.status >= 300) {
    throw std::runtime_error(Fill(messages::kServerStatus, {DescribeStatus(response)}));
  }
}

void TForm15::IdHTTP1Work(std::int64_t workCount) {
  window_.ShowStatus(ProgressText(workCount));
  window_.ProcessMessages();
}

void TForm15::Button2Click() {
  // The running transfer sees this at its next progress event and gives up.
  abandon_ = true;
  window_.Close();
}

int TForm15::StarteUndWarte(const std::string& verb, const std::string& file, const std::string& parameters,
                            const std::string& folder, std::uint16_t showMode, bool wait) {
  const auto process = platform::StartFile({verb, file, parameters, folder, showMode});
  if (!process) return -1;
  if (!wait) return 0;
  while (!process->WaitForEnd(100)) window_.ProcessMessages();
  return process->ExitCode().value_or(-1);
}

}  // namespace pavento
