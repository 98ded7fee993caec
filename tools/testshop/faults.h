// The fault rules a test has set, and which of them fires for a request.
#pragma once

#include "testshop/testshop.h"

#include <optional>
#include <string>
#include <vector>

namespace testshop {

class FaultBook {
 public:
  void Add(FaultRule rule);
  void Clear();
  // Counts the request against every rule it matches; the first rule that
  // fires decides.
  std::optional<Fault> Match(const std::string& method, const std::string& path);

 private:
  struct Entry {
    FaultRule rule;
    int matches = 0;
    int fired = 0;
  };
  std::vector<Entry> entries_;
};

// The bodies a fault sends.
std::string CriticalErrorPage();
std::string HugeJsonList(std::size_t offset, std::size_t length, std::size_t total);

}  // namespace testshop
