#include "platform/journal_transport.h"

#include <chrono>

namespace platform {
namespace {

std::string Bytes(std::size_t count) { return std::to_string(count) + " B"; }

// An answer a reader can take: JSON that starts as an object or a list.
bool LooksLikeJson(std::string_view body) {
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (body[first] == '{' || body[first] == '[');
}

}  // namespace

std::string PathAndQuery(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const std::size_t path = url.find('/', scheme + 3);
  return path == std::string_view::npos ? "/" : std::string(url.substr(path));
}

HttpResponse JournalTransport::Send(const HttpRequest& request) {
  const std::string exchange = request.method + " " + PathAndQuery(request.url);
  lastAnswerWritten_ = true;  // nothing kept from an earlier exchange
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&started] {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                 started)
                              .count()) +
           " ms";
  };
  HttpResponse response;
  try {
    response = inner_.Send(request);
  } catch (const TransportError& error) {
    journal_.Write(exchange + "  fehlgeschlagen: " + error.what() + ", " + elapsed() + ", gesendet " +
                   Bytes(request.body.size()));
    throw;
  }
  std::string line = exchange + "  " + std::to_string(response.status);
  if (!response.statusText.empty()) line += " " + response.statusText;
  journal_.Write(line + ", " + elapsed() + ", gesendet " + Bytes(request.body.size()) + ", empfangen " +
                 Bytes(response.body.size()));
  lastExchange_ = exchange;
  lastAnswer_.assign(response.body, 0, kKeptAnswerBytes);
  lastAnswerOdd_ = response.status >= 300 || !LooksLikeJson(lastAnswer_);
  lastAnswerWritten_ = false;
  return response;
}

void JournalTransport::WriteLastAnswer(bool always) {
  if (lastAnswerWritten_ || !(always || lastAnswerOdd_)) return;
  lastAnswerWritten_ = true;
  journal_.WriteBlock("Antwort auf " + lastExchange_ + " (die ersten " + std::to_string(kKeptAnswerBytes) +
                          " Bytes):",
                      lastAnswer_.empty() ? "(leer)" : lastAnswer_);
}

}  // namespace platform
