// The real-shop suite's view of one shop: brixolt's jobs written as Korvanel
// writes them, run against the shop of the environment, and the shop looked
// at directly before and after. Every test removes what it made.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shop_rest.h"
#include "job_writer.h"
#include "support/process.h"

namespace realshop {

// The shop of the environment; main() has checked that it is given.
const ShopAccess& Shop();
Rest Wc();
Rest Wp();

struct JobRun {
  testsupport::ProgramResult run;
  std::optional<std::string> outcome;  // the outcome file, when one was written
  double seconds = 0;                  // wall time of the program
  long requests = -1;                  // connections the web server took meanwhile (REALSHOP_REQUEST_LOG)
};

// What the program's output says about the run, for a failure message.
std::string Describe(const JobRun& job);

// Ids of a list's items.
std::set<long long> Ids(const std::vector<Json>& items);

// Products, categories and media that were not there when the test began
// are deleted when it ends, and so are the orders it made.
class RealShopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A text job; `block` goes between TXT_ANF and TXT_END.
  JobRun WcJob(const std::string& what, const std::optional<std::string>& block = std::nullopt,
               const std::string& host = "");
  JobRun WpJob(const std::string& what, const std::string& block);
  JobRun ArticleJob(const std::vector<jobwriter::Article>& articles);

  // The program run: build/bin/brixolt unless the test says otherwise.
  virtual JobRun RunBrixolt(const std::string& jobPath);

  std::string WriteJob(const std::string& name, const std::string& host, const std::string& user,
                       const std::string& pw, const std::string& what, const std::string& rest);

  void ForgetOrderLater(long long id) { orders_.push_back(id); }

  testsupport::TempFolder folder;
  std::string outcomePath = folder.File("ergebnis.txt");

 private:
  std::set<long long> products_, categories_, media_;
  std::vector<long long> orders_;
};

}  // namespace realshop
