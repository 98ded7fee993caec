#include "wire.h"

#include <algorithm>

namespace winetest {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

std::string Show(const WireRequest& request) {
  std::string text = request.method + " " + request.target + "\n";
  for (const auto& [name, values] : request.headers) {
    for (const auto& value : values) text += "  " + name + ": " + value + "\n";
  }
  text += "  body: " + std::to_string(request.body.size()) + " bytes";
  if (request.body.size() <= 300) text += " \"" + request.body + "\"";
  return text + "\n";
}

}  // namespace

bool IsLibraryHeader(const std::string& name) {
  const std::string lower = Lower(name);
  return lower == "host" || lower == "content-length" || lower == "user-agent" || lower == "connection";
}

std::vector<WireRequest> OnTheWire(const std::vector<testshop::LoggedRequest>& log) {
  std::vector<WireRequest> requests;
  for (const auto& logged : log) {
    WireRequest request{logged.method, logged.target, logged.body, {}};
    // The log keeps lines of one name in arrival order.
    for (const auto& [name, value] : logged.headers) {
      if (!IsLibraryHeader(name)) request.headers[Lower(name)].push_back(value);
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

std::string FirstDifference(const std::vector<WireRequest>& expected, const std::vector<WireRequest>& actual) {
  for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    if (i < expected.size() && i < actual.size() && expected[i] == actual[i]) continue;
    return "request " + std::to_string(i + 1) + "\nLinux (libcurl):\n" +
           (i < expected.size() ? Show(expected[i]) : "(none)\n") + "Wine (WinHTTP):\n" +
           (i < actual.size() ? Show(actual[i]) : "(none)\n");
  }
  return {};
}

}  // namespace winetest
