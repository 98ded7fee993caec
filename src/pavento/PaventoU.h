// TForm15: pick an Access runtime version, download its installer, save it
// as ACCESSRuntime.exe in the target folder, start it, wait, close.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pavento/window.h"
#include "platform/files.h"
#include "platform/http.h"

namespace pavento {

inline constexpr std::string_view kInstallerName = "ACCESSRuntime.exe";
inline constexpr std::string_view kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
// The installer runs with the rights it asks for: only Microsoft's own is started.
inline constexpr std::string_view kInstallerSigner = "Microsoft Corporation";
// No Access runtime installer comes near this; a larger answer is no installer.
inline constexpr std::int64_t kLargestInstaller = std::int64_t{4} << 30;

// The path of a version's installer below the download server.
std::string_view DownloadPath(RadioButton version);

// workpath joined with ACCESSRuntime.exe. Throws std::invalid_argument for a
// folder with characters that no path may hold.
std::string TargetFile(std::string_view workpath);

// "Laden ... " and the whole kilobytes, rounded toward zero, and " KB".
std::string ProgressText(std::int64_t workCount);

struct FormSetup {
  std::string firstArgument;    // empty: none given
  std::string documentsFolder;  // the user's Documents folder
  std::string downloadHost;     // host or host:port
};

class TForm15 final : public FormEvents {
 public:
  TForm15(Window& window, platform::Transport& transport, FormSetup setup);

  void FormShow() override;
  void Button1Click() override;
  void Button2Click() override;
  void IdHTTP1Work(std::int64_t workCount);

  // The started file's exit code; -1 when it cannot be started or its code
  // cannot be read; 0 when not waited for.
  int StarteUndWarte(const std::string& verb, const std::string& file, const std::string& parameters,
                     const std::string& folder, std::uint16_t showMode, bool wait);

  const std::string& workpath() const { return workpath_; }
  // What StarteUndWarte returned for the installer; none when none ran.
  std::optional<int> InstallerExitCode() const { return installerExitCode_; }

 private:
  void DownloadAndInstall();
  // Streams the answer into `installer`, created beside `target` with the
  // first byte of a successful answer.
  void Download(const std::string& url, const std::string& target, std::optional<platform::PendingFile>& installer);
  // Empty when the file may be started; else why it may not.
  std::string SignatureRefusal(const std::string& file);

  Window& window_;
  platform::Transport& transport_;
  FormSetup setup_;
  std::string workpath_;
  bool downloading_ = false;  // from the press of Button1 until its event ends
  bool abandon_ = false;      // "abbrechen" pressed: the transfer is given up
  std::optional<int> installerExitCode_;
};

}  // namespace pavento
