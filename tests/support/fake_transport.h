// A transport that answers from a script and records what it was asked.
#pragma once

#include <deque>
#include <stdexcept>
#include <vector>

#include "platform/http.h"

namespace testsupport {

class FakeTransport : public platform::Transport {
 public:
  std::vector<platform::HttpRequest> requests;
  std::deque<platform::HttpResponse> answers;

  void Answer(int status, std::string body, std::string contentType = "application/json; charset=UTF-8") {
    answers.push_back({status, status < 300 ? "OK" : "Error", std::move(contentType), std::move(body)});
  }

  // A redirect to `location`, with an empty body.
  void Redirect(int status, std::string location) {
    platform::HttpResponse answer{status, "Moved", "text/html", ""};
    answer.headers = {{"Location", std::move(location)}};
    answers.push_back(std::move(answer));
  }

  platform::HttpResponse Send(const platform::HttpRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) throw platform::TransportError(platform::FailureKind::Connection);
    platform::HttpResponse answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace testsupport
