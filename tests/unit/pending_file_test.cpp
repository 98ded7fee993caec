// A file written piece by piece beside its target: the target appears only
// whole, and a file given up leaves nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/process.h"

namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(PendingFile, AppearsUnderItsNameOnlyWhenCommitted) {
  testsupport::TempFolder folder;
  const std::string target = folder.File("ACCESSRuntime.exe");
  platform::PendingFile file(target);
  file.Append("erster Teil, ");
  file.Append("zweiter Teil");
  file.Finish();
  EXPECT_FALSE(testsupport::ReadAll(target).has_value());
  EXPECT_EQ(testsupport::ReadAll(file.temporaryPath()), "erster Teil, zweiter Teil");
  EXPECT_EQ(std::filesystem::path(file.temporaryPath()).parent_path(), std::filesystem::path(folder.path()));
  file.Commit();
  EXPECT_EQ(testsupport::ReadAll(target), "erster Teil, zweiter Teil");
  EXPECT_THAT(FilesIn(folder.path()), testing::ElementsAre("ACCESSRuntime.exe"));
}

TEST(PendingFile, LeavesNothingWhenGivenUpAtAnyPoint) {
  testsupport::TempFolder folder;
  const std::string target = folder.File("ACCESSRuntime.exe");
  { platform::PendingFile dropped(target); }
  {
    platform::PendingFile dropped(target);
    dropped.Append("halb");
  }
  {
    platform::PendingFile discarded(target);
    discarded.Append("ganz");
    discarded.Finish();
    EXPECT_TRUE(discarded.Discard());
  }
  EXPECT_THAT(FilesIn(folder.path()), testing::IsEmpty());
  EXPECT_THROW(platform::PendingFile(folder.File("fehlt/ACCESSRuntime.exe")), platform::FileError);
}

}  // namespace
