// A Transport that writes every exchange into the run's journal: method,
// path with query, status and reason, duration, bytes sent and received.
// Header lines are never written, so neither is the Authorization header.
#pragma once

#include <string>
#include <string_view>

#include "platform/http.h"
#include "platform/journal.h"

namespace platform {

class JournalTransport final : public Transport {
 public:
  static constexpr std::size_t kKeptAnswerBytes = 2048;

  JournalTransport(Transport& inner, Journal& journal) : inner_(inner), journal_(journal) {}

  HttpResponse Send(const HttpRequest& request) override;

  // Writes the start of the last answer, once, when it is worth reading:
  // an error status or no JSON (`always`: whatever it holds).
  void WriteLastAnswer(bool always);

 private:
  Transport& inner_;
  Journal& journal_;
  std::string lastExchange_;  // "GET /path" of the last answer
  std::string lastAnswer_;    // its first kKeptAnswerBytes bytes
  bool lastAnswerOdd_ = false;
  bool lastAnswerWritten_ = true;
};

// "/wp-json/wc/v3/products?per_page=100" of "https://shop.example/wp-json/...".
std::string PathAndQuery(std::string_view url);

}  // namespace platform
