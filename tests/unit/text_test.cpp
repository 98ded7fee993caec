#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/paths.h"

namespace platform {
namespace {

using namespace std::string_literals;

TEST(DecodeTextFile, DetectsByteOrderMarksElseReadsWindows1252) {
  const struct {
    std::string bytes, expected;
  } cases[] = {
      {"\xEF\xBB\xBFGr\xC3\xBCn", "Grün"},
      {"\xFF\xFEG\0r\0\xFC\0n\0"s, "Grün"},
      {"\xFE\xFF\0G\0r\0\xFC\0n"s, "Grün"},
      {"Gr\xFCn \x80 \x81", "Grün € \xC2\x81"},
      {"\xFF\xFE" "A\0B"s, "A\xEF\xBF\xBD"},              // odd byte count
      {"\xEF\xBB\xBF" "a\xFF" "b", "a\xEF\xBF\xBD" "b"},  // invalid UTF-8
      {"\xFF\xFE<\xD8\x77\xDF", "\xF0\x9F\x8D\xB7"},      // a surrogate pair
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeTextFile(c.bytes), c.expected) << c.bytes;
}

TEST(SplitLines, AcceptsCrLfLfAndCr) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(SplitLines(""), (std::vector<std::string>{}));
}

TEST(Utf16Counting, CountsCodeUnitsNotBytes) {
  EXPECT_EQ(Utf16Length("Grün\xF0\x9F\x8D\xB7"), 6u);
  EXPECT_EQ(Utf16Left("Grün", 3), "Grü");
  EXPECT_EQ(Utf16Mid("-fn:=C:\\ä.txt", 5, 1000), "C:\\ä.txt");
  EXPECT_EQ(Utf16Mid("ab\xF0\x9F\x8D\xB7", 1, 2), "b");  // never half a pair
}

TEST(ReplaceAll, NeverRescansTheReplacement) {
  EXPECT_EQ(ReplaceAll("a&b&", "&", "&amp;"), "a&amp;b&amp;");
  EXPECT_EQ(ReplaceAll("job|||.txt", "|||", "1"), "job1.txt");
}

TEST(Paths, SplitAtTheLastSeparatorAndJoinWithThePlatformOne) {
  const struct {
    std::string path, folder, name;
  } splits[] = {
      {"C:\\Bilder\\4711.jpg", "C:\\Bilder\\", "4711.jpg"},
      {"C:4711.jpg", "C:", "4711.jpg"},
      {"/tmp/bilder/4711.jpg", "/tmp/bilder/", "4711.jpg"},
      {"\\\\server\\share/a\\b.jpg", "\\\\server\\share/a\\", "b.jpg"},
      {"4711.jpg", "", "4711.jpg"},
  };
  for (const auto& s : splits) {
    const PathParts parts = SplitPath(s.path);
    EXPECT_EQ(parts.folder, s.folder);
    EXPECT_EQ(parts.name, s.name);
  }
  EXPECT_EQ(JoinPath("C:\\Bilder\\", "a.exe"), "C:\\Bilder\\a.exe");
  EXPECT_EQ(JoinPath("C:", "a.exe"), "C:a.exe");
  EXPECT_EQ(JoinPath("/tmp/", "a.exe"), "/tmp/a.exe");
#ifdef _WIN32
  EXPECT_EQ(JoinPath("C:\\Bilder", "a.exe"), "C:\\Bilder\\a.exe");
#else
  EXPECT_EQ(JoinPath("/tmp", "a.exe"), "/tmp/a.exe");
#endif
}

}  // namespace
}  // namespace platform
