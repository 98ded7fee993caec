#include "platform/http.h"

#include <string_view>

namespace platform {
namespace {

bool IsSafeHeaderText(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string Main(FailureKind kind, const FailureFacts& facts) {
  switch (kind) {
    case FailureKind::Connection:
      return "Keine Verbindung zum Server möglich, oder sie wurde unterbrochen.";
    case FailureKind::TimeOut:
      return "Zeitüberschreitung: der Server hat nicht innerhalb von " + std::to_string((facts.timeoutMs + 999) / 1000) +
             " Sekunden geantwortet.";
    case FailureKind::Tls:
      return "Die sichere Verbindung ist fehlgeschlagen: das Zertifikat des Servers ist ungültig oder nicht "
             "vertrauenswürdig.";
    case FailureKind::TooLarge:
      return facts.limitBytes == 0 ? std::string("Nicht genug Speicher für die Antwort des Servers.")
                                   : "Die Antwort des Servers ist größer als " + std::to_string(facts.limitBytes) +
                                         " Bytes.";
    case FailureKind::Cancelled:
      return "Die Übertragung wurde abgebrochen.";
    case FailureKind::BadRequest:
      return "Die HTTP-Anforderung ist ungültig und wurde nicht gesendet.";
  }
  return "Die HTTP-Übertragung ist fehlgeschlagen.";
}

}  // namespace

std::string FailureText(FailureKind kind, const FailureFacts& facts) {
  std::string text = Main(kind, facts);
  if (!facts.code.empty()) text += " (Fehler " + facts.code + ")";
  return text;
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
  const auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  };
  for (const auto& [key, value] : headers) {
    if (same(key, name)) return value;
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
