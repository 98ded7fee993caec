#include "testshop/image_fetch.h"

#include <httplib.h>

#include <regex>

namespace testshop {

FetchedFile FetchFile(const std::string& url, std::chrono::milliseconds timeout) {
  static const std::string kInvalid = "Es wurde keine g\xC3\xBCltige URL \xC3\xBC" "bermittelt.";
  static const std::regex address(R"(^(https?://[^/?#]+)([^#]*)$)", std::regex::icase);
  std::smatch m;
  FetchedFile fetched;
  if (!std::regex_match(url, m, address)) {
    fetched.error = kInvalid;
    return fetched;
  }
  httplib::Client client(m[1].str());
  const auto seconds = static_cast<time_t>(timeout.count() / 1000);
  const auto micros = static_cast<time_t>((timeout.count() % 1000) * 1000);
  client.set_connection_timeout(seconds, micros);
  client.set_read_timeout(seconds, micros);
  client.set_follow_location(true);
  client.enable_server_certificate_verification(false);
  const std::string path = m[2].str().empty() ? "/" : m[2].str();
  const auto result = client.Get(path.c_str());
  if (!result) {
    fetched.error = kInvalid;
  } else if (result->status != 200) {
    fetched.error = result->reason.empty() ? std::to_string(result->status) : result->reason;
  } else {
    fetched.bytes = result->body;
  }
  return fetched;
}

}  // namespace testshop
