#include "testshop/faults.h"

#include <algorithm>

namespace testshop {

Fault Fault::CloseWithoutAnswer() {
  Fault fault;
  fault.kind = Kind::CloseWithoutAnswer;
  return fault;
}

Fault Fault::CloseMidAnswer() {
  Fault fault;
  fault.kind = Kind::CloseMidAnswer;
  return fault;
}

Fault Fault::Html500() {
  Fault fault;
  fault.kind = Kind::Html500;
  fault.status = 500;
  fault.body = CriticalErrorPage();
  return fault;
}

Fault Fault::NotJson(std::string body) {
  Fault fault;
  fault.kind = Kind::NotJson;
  fault.status = 200;
  fault.body = std::move(body);
  return fault;
}

Fault Fault::ErrorObject(int status, std::string body) {
  Fault fault;
  fault.kind = Kind::ErrorObject;
  fault.status = status;
  fault.body = std::move(body);
  return fault;
}

Fault Fault::Redirect(std::string location, int status) {
  Fault fault;
  fault.kind = Kind::Redirect;
  fault.status = status;
  fault.location = std::move(location);
  return fault;
}

Fault Fault::Slow(std::chrono::milliseconds delay) {
  Fault fault;
  fault.kind = Kind::Slow;
  fault.delay = delay;
  return fault;
}

Fault Fault::Huge(std::size_t bytes) {
  Fault fault;
  fault.kind = Kind::Huge;
  fault.status = 200;
  fault.size = bytes;
  return fault;
}

Fault Fault::Endless(std::size_t giveUpAfter) {
  Fault fault;
  fault.kind = Kind::Endless;
  fault.status = 200;
  fault.size = giveUpAfter;
  return fault;
}

void FaultBook::Add(FaultRule rule) { entries_.push_back({std::move(rule), 0, 0}); }

void FaultBook::Clear() { entries_.clear(); }

std::optional<Fault> FaultBook::Match(const std::string& method, const std::string& path) {
  std::optional<Fault> chosen;
  for (auto& entry : entries_) {
    const FaultRule& rule = entry.rule;
    if (!rule.method.empty() && rule.method != method) continue;
    if (path.compare(0, rule.pathPrefix.size(), rule.pathPrefix) != 0) continue;
    ++entry.matches;
    const bool due = rule.onlyMatch == 0 || entry.matches == rule.onlyMatch;
    const bool left = rule.times < 0 || entry.fired < rule.times;
    if (!chosen && due && left) {
      ++entry.fired;
      chosen = rule.fault;
    }
  }
  return chosen;
}

std::string CriticalErrorPage() {
  return "<!DOCTYPE html>\n"
         "<html lang=\"de-DE\">\n"
         "<head>\n"
         "\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
         "\t<meta name=\"viewport\" content=\"width=device-width\">\n"
         "\t<title>WordPress &rsaquo; Fehler</title>\n"
         "</head>\n"
         "<body id=\"error-page\">\n"
         "\t<div class=\"wp-die-message\"><p>Es gab einen kritischen Fehler auf deiner Website.</p>"
         "<p><a href=\"https://wordpress.org/documentation/article/faq-troubleshooting/\">Erfahre mehr \xC3\xBC"
         "ber die Fehlerbehebung in WordPress.</a></p></div></body>\n"
         "</html>\n";
}

// [{"id":1,"name":"xxxx...x"}] in exactly `total` bytes (at least the frame).
std::string HugeJsonList(std::size_t offset, std::size_t length, std::size_t total) {
  static const std::string kHead = "[{\"id\":1,\"name\":\"";
  static const std::string kTail = "\"}]";
  std::string out;
  out.reserve(length);
  for (std::size_t i = offset; i < offset + length && i < total; ++i) {
    if (i < kHead.size()) {
      out += kHead[i];
    } else if (i >= total - kTail.size()) {
      out += kTail[i - (total - kTail.size())];
    } else {
      out += 'x';
    }
  }
  return out;
}

}  // namespace testshop
