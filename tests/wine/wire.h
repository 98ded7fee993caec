// Requests as the shop saw them, reduced to what both transports decide:
// method, target, body bytes and, per header name, its lines in order.
// Left out is only what each HTTP library adds of its own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "testshop/testshop.h"

namespace winetest {

struct WireRequest {
  std::string method;
  std::string target;
  std::string body;
  std::map<std::string, std::vector<std::string>> headers;  // names in lower case

  bool operator==(const WireRequest&) const = default;
};

// Host, Content-Length, User-Agent and Connection: the library's own.
bool IsLibraryHeader(const std::string& name);

std::vector<WireRequest> OnTheWire(const std::vector<testshop::LoggedRequest>& log);

// Empty when both are the same; otherwise where they first differ.
std::string FirstDifference(const std::vector<WireRequest>& expected, const std::vector<WireRequest>& actual);

}  // namespace winetest
