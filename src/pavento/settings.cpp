#include "pavento/settings.h"

#include <cctype>

#include "platform/text.h"

namespace pavento {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsPort(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return std::stoi(std::string(digits)) <= 65535;
}

}  // namespace

std::string HostFromIni(std::string_view iniText) {
  bool inSection = false;
  for (const auto& rawLine : platform::SplitLines(iniText)) {
    const std::string_view line = Trim(rawLine);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      inSection = line.back() == ']' && SameNoCase(Trim(line.substr(1, line.size() - 2)), "Download");
      continue;
    }
    const auto equals = line.find('=');
    if (inSection && equals != std::string_view::npos && SameNoCase(Trim(line.substr(0, equals)), "Host")) {
      return std::string(Trim(line.substr(equals + 1)));
    }
  }
  return {};
}

std::string DownloadHost(std::string_view environmentValue, std::string_view iniText) {
  const std::string_view fromEnvironment = Trim(environmentValue);
  if (!fromEnvironment.empty()) return std::string(fromEnvironment);
  std::string fromIni = HostFromIni(iniText);
  if (!fromIni.empty()) return fromIni;
  return std::string(kDefaultDownloadHost);
}

bool IsValidHost(std::string_view host) {
  std::string_view name = host;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : host.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    const std::string_view rest = host.substr(close + 1);
    if (rest.empty()) return true;
    return rest.front() == ':' && IsPort(rest.substr(1));
  }
  const auto colon = host.find(':');
  if (colon != std::string_view::npos) {
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
    if (!IsPort(port)) return false;
  }
  if (name.empty()) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
  }
  return true;
}

}  // namespace pavento
