// An end-to-end test's view of one Brixolt job against the test shop: write
// the job file the way Korvanel does, run the real program, read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "job_writer.h"
#include "support/process.h"
#include "testshop/testshop.h"

namespace testsupport {

// The requests of a catalogue upload that went to products, not to their
// categories; only those of `method` unless it is empty.
inline std::vector<testshop::LoggedRequest> ProductRequests(const testshop::TestShop& shop, std::string_view method = {}) {
  std::vector<testshop::LoggedRequest> found;
  for (auto& r : shop.Log()) {
    if (!r.target.starts_with("/wp-json/wc/v3/products") || r.target.starts_with("/wp-json/wc/v3/products/categories") ||
        r.method == "GET" || (!method.empty() && r.method != method)) {
      continue;
    }
    found.push_back(std::move(r));
  }
  return found;
}

struct JobLines {
  std::string host, user, pw, what;
  std::string rest;  // lines after the five key lines, CR LF included
};

class ShopJobTest : public ::testing::Test {
 protected:
  ShopJobTest() = default;
  explicit ShopJobTest(testshop::Options options) : shop(std::move(options)) {}
  void SetUp() override { shop.Start(); }

  std::string ConsumerKey() const { return shop.GetOptions().consumerKey; }
  std::string ConsumerSecret() const { return shop.GetOptions().consumerSecret; }

  // A text job for the WooCommerce address with the shop's consumer key.
  std::string TextJob(const std::string& what, const std::string& rest = "") {
    return WriteJob("auftrag.txt", JobLines{shop.WcBase(), ConsumerKey(), ConsumerSecret(), what, rest});
  }

  // UTF-8 with a byte-order mark, one of the forms Korvanel writes.
  std::string WriteJob(const std::string& name, const JobLines& job) {
    WriteAll(folder.File(name), std::string(jobwriter::kUtf8Bom) +
                                    jobwriter::KeyLinesText({job.host, job.user, job.pw, job.what, outcome}) + job.rest);
    return folder.File(name);
  }

  ProgramResult Brixolt(const std::string& jobPath, std::vector<std::pair<std::string, std::string>> env = {}) {
    ProgramRun run{BinaryPath("brixolt"), {"-fn:=" + jobPath}};
    run.environment = std::move(env);
    return testsupport::Run(run);
  }

  std::optional<std::string> Outcome() const { return ReadAll(outcome); }

  testshop::TestShop shop;
  TempFolder folder;
  std::string outcome = folder.File("ergebnis.txt");
};

}  // namespace testsupport
