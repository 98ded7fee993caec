// Pavento for the end-to-end tests: the product's window and download, the
// transfer given up after 2 s without data instead of 30 s, so that a server
// holding its answer back fails a test within seconds. The tests always name
// the target folder and the download host, so this main needs neither the
// Documents folder nor pavento.ini. Built only with the tests, never shipped.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "pavento/PaventoU.h"
#include "pavento/console_window.h"
#include "pavento/settings.h"

namespace {

constexpr int kTimeoutMs = 2000;

class ShortTimeoutTransport final : public platform::Transport {
 public:
  explicit ShortTimeoutTransport(std::unique_ptr<platform::Transport> inner) : inner_(std::move(inner)) {}

  platform::HttpResponse Send(const platform::HttpRequest& request) override {
    platform::HttpRequest shortened = request;
    shortened.connectTimeoutMs = std::min(request.connectTimeoutMs, kTimeoutMs);
    shortened.readTimeoutMs = std::min(request.readTimeoutMs, kTimeoutMs);
    return inner_->Send(shortened);
  }

 private:
  std::unique_ptr<platform::Transport> inner_;
};

}  // namespace

int main(int argc, char** argv) {
  pavento::ConsoleWindow window;
  ShortTimeoutTransport transport(platform::MakeTransport());
  pavento::FormSetup setup;
  setup.firstArgument = argc > 1 ? argv[1] : "";
  const char* host = std::getenv(std::string(pavento::kHostVariable).c_str());
  setup.downloadHost = pavento::DownloadHost(host != nullptr ? host : "", "");
  pavento::TForm15 form(window, transport, std::move(setup));
  return window.Run(form);
}
