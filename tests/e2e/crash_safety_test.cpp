// Killed at any moment, Brixolt leaves Korvanel either the old file or the
// whole new one, never a fragment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "support/shop_job.h"

extern char** environ;

namespace {

class CrashSafetyTest : public testsupport::ShopJobTest {
 protected:
  void SetUp() override {
    testshop::Json orders = testshop::Json::array();
    for (int o = 0; o < 10; ++o) {
      testshop::Json items = testshop::Json::array();
      for (int i = 0; i < 400; ++i) {
        items.push_back({{"sku", "A-" + std::to_string(i)}, {"quantity", i % 7 + 1}, {"total", "12.50"}});
      }
      orders.push_back({{"id", 100 + o}, {"status", "processing"}, {"line_items", items}});
    }
    shop.Seed(testshop::Json{{"orders", orders}});
    ShopJobTest::SetUp();
  }

  // Starts Brixolt and kills it after `delay`; returns once it is gone.
  static void RunAndKill(const std::string& job, std::chrono::microseconds delay) {
    const std::string program = testsupport::BinaryPath("brixolt");
    const std::string argument = "-fn:=" + job;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
};

TEST_F(CrashSafetyTest, TheOrderListIsAlwaysTheOldOrTheWholeNewOne) {
  const std::string job = TextJob("GetBestellungen");
  ASSERT_EQ(Brixolt(job).exitCode, 0);
  const std::string complete = Outcome().value_or("");
  ASSERT_GT(complete.size(), 100000u);
  // Nothing but the job and the list after a normal end.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);

  // A normal run takes a few milliseconds; the kills spread over it.
  const auto start = std::chrono::steady_clock::now();
  Brixolt(job);
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(12345);
  std::uniform_int_distribution<long long> delay(0, runTime.count() * 3 / 2);
  const std::string old = "alte Bestellliste\r\n";
  int replaced = 0;
  for (int trial = 0; trial < 100; ++trial) {
    testsupport::WriteAll(outcome, old);
    RunAndKill(job, std::chrono::microseconds(delay(random)));
    const std::string now = Outcome().value_or("<fehlt>");
    ASSERT_TRUE(now == old || now == complete) << "trial " << trial << ": " << now.size() << " bytes";
    replaced += now == complete;
  }
  RecordProperty("replaced", replaced);
}

}  // namespace
