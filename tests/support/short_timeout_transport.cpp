// The program's transport with every time-out cut to 2 s, linked into the
// test builds of both programs: a server holding its answer back fails a
// test within seconds instead of half a minute.
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/program_transport.h"

namespace platform {
namespace {

constexpr int kTimeoutMs = 2000;

class ShortTimeoutTransport final : public Transport {
 public:
  explicit ShortTimeoutTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}

  HttpResponse Send(const HttpRequest& request) override {
    HttpRequest shortened = request;
    shortened.connectTimeoutMs = std::min(request.connectTimeoutMs, kTimeoutMs);
    shortened.readTimeoutMs = std::min(request.readTimeoutMs, kTimeoutMs);
    return inner_->Send(shortened);
  }

 private:
  std::unique_ptr<Transport> inner_;
};

}  // namespace

std::unique_ptr<Transport> ProgramTransport() { return std::make_unique<ShortTimeoutTransport>(MakeTransport()); }

}  // namespace platform
