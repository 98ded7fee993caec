#include "platform/http.h"

#include <string_view>

#include "platform/messages.h"
#include "platform/text.h"

namespace platform {
namespace {

// No control character at all: a line break would start a line of its own,
// and no header this system sends has a tab or the like.
bool IsSafeHeaderText(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string Main(FailureKind kind, const FailureFacts& facts) {
  switch (kind) {
    case FailureKind::Connection: return std::string(messages::kNoConnection);
    case FailureKind::TimeOut: return Fill(messages::kTimeOut, {std::to_string((facts.timeoutMs + 999) / 1000)});
    case FailureKind::Tls: return std::string(messages::kTlsFailed);
    case FailureKind::TooLarge:
      return facts.limitBytes == 0 ? std::string(messages::kOutOfMemory)
                                   : Fill(messages::kAnswerTooLarge, {std::to_string(facts.limitBytes >> 20)});
    case FailureKind::Cancelled: return std::string(messages::kCancelled);
    case FailureKind::BadRequest: return std::string(messages::kBadRequest);
  }
  return std::string(messages::kNoConnection);
}

}  // namespace

std::string FailureText(FailureKind kind, const FailureFacts& facts) {
  std::string text = Main(kind, facts);
  if (!facts.code.empty()) text += Fill(messages::kFailureCode, {facts.code});
  return text;
}

std::string AddressWithoutCredentials(std::string_view address) {
  const std::size_t scheme = address.find("://");
  const std::size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
  const std::size_t at = address.substr(0, address.find_first_of("/?#", hostStart)).rfind('@');
  if (at == std::string_view::npos || at < hostStart) return std::string(address);
  return std::string(address.substr(0, hostStart)) + std::string(address.substr(at + 1));
}

bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  constexpr std::string_view kBlanks = " \t\r\n";
  std::string_view rest = line.substr(colon + 1);
  const std::size_t first = rest.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    rest = {};
  } else {
    rest = rest.substr(first, rest.find_last_not_of(kBlanks) - first + 1);
  }
  name.assign(line.substr(0, colon));
  value.assign(rest);
  return true;
}

std::string HttpResponse::Header(std::string_view name) const {
  const std::string wanted = AsciiLower(name);
  for (const auto& [key, value] : headers) {
    if (AsciiLower(key) == wanted) return value;
  }
  return {};
}

void CheckHeaderLines(const HttpRequest& request) {
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || !IsSafeHeaderText(name) || !IsSafeHeaderText(value) || name.find(':') != std::string::npos) {
      throw TransportError(FailureKind::BadRequest);
    }
  }
}

}  // namespace platform
