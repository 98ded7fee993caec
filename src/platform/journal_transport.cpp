#include "platform/journal_transport.h"

#include <chrono>
#include <optional>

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

  // An answer handed to a sink never reaches the response: the journal
  // counts it and keeps its start on the way.
  std::string sunkStart;
  std::size_t sunk = 0;
  std::optional<HttpRequest> watched;
  if (request.onBody) {
    watched.emplace(request);
    watched->onBody = [&, sink = request.onBody](const HttpResponse& head, std::string_view bytes) {
      sunk += bytes.size();
      if (sunkStart.size() < kKeptAnswerBytes) {
        sunkStart.append(bytes.substr(0, kKeptAnswerBytes - sunkStart.size()));
      }
      return sink(head, bytes);
    };
  }

  HttpResponse response;
  try {
    response = inner_.Send(watched ? *watched : request);
  } catch (const TransportError& error) {
    journal_.Write(exchange + "  fehlgeschlagen: " + error.what() + ", " + elapsed() + ", gesendet " +
                   Bytes(request.body.size()) + (sunk > 0 ? ", empfangen " + Bytes(sunk) : std::string()));
    throw;
  }
  const bool sinked = watched && response.body.empty();
  std::string line = exchange + "  " + std::to_string(response.status);
  if (!response.statusText.empty()) line += " " + response.statusText;
  line += ", " + elapsed() + ", gesendet " + Bytes(request.body.size()) + ", empfangen " +
          Bytes(sinked ? sunk : response.body.size());
  // Transports follow no redirect: each hop is an exchange of its own.
  if (const std::string location = response.Header("Location"); response.status / 100 == 3 && !location.empty()) {
    line += ", umgeleitet nach " + AddressWithoutCredentials(location);
  }
  journal_.Write(line);
  lastExchange_ = exchange;
  if (sinked) {
    lastAnswer_ = std::move(sunkStart);
  } else {
    lastAnswer_.assign(response.body, 0, kKeptAnswerBytes);
  }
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
