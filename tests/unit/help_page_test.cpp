// docs/Fehlerhilfe.md stays honest: every text of the programs' own that
// reaches the merchant stands in it, as the programs' tables hold it ("…"
// where the text changes from case to case).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "brixolt/messages.h"
#include "pavento/messages.h"
#include "platform/messages.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Page() { return ReadAll(fs::path(KORVANEL_SOURCE_DIR) / "docs" / "Fehlerhilfe.md"); }

// A text that stands alone in the page; one that is only a piece of
// others (" (Fehler …)", the shapes of an answer) stands in them.
template <typename Table>
void ExpectNamed(const std::string& page, const Table& table, const char* program) {
  for (const std::string_view text : table) {
    EXPECT_NE(page.find(text), std::string::npos) << "docs/Fehlerhilfe.md does not name this text of " << program
                                                  << ": \"" << text << "\"";
  }
}

TEST(HelpPage, NamesEveryTextOfTheProgramsOwn) {
  const std::string page = Page();
  ASSERT_FALSE(page.empty());
  ExpectNamed(page, brixolt::messages::kAll, "Brixolt");
  ExpectNamed(page, pavento::messages::kAll, "Pavento");
  ExpectNamed(page, platform::messages::kAll, "both programs");
}

}  // namespace
