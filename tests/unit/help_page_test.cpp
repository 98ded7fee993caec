// docs/Fehlerhilfe.md stays honest: every text of the programs' own that
// reaches the merchant stands in it, as the programs' tables hold it ("…"
// where the text changes from case to case); and its table of the shop's
// codes names every code the tests' shop answers with.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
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

// The codes of the shop's error objects that the test shop answers with:
// the code argument of each RestError call, and codes written out as JSON.
std::set<std::string> TestShopCodes(const fs::path& folder) {
  static const std::regex kRestError(R"re(RestError\(\s*[^,()]+,\s*"([a-z0-9_]+)")re");
  static const std::regex kJsonCode(R"re(\\"code\\"\s*:\s*\\"([a-z0-9_]+)\\")re");
  std::set<std::string> codes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    const std::string source = ReadAll(entry.path());
    for (const std::regex* pattern : {&kRestError, &kJsonCode}) {
      for (std::sregex_iterator m(source.begin(), source.end(), *pattern), end; m != end; ++m) {
        codes.insert((*m)[1].str());
      }
    }
  }
  return codes;
}

// The codes in the first column of the table under the heading that names
// "Die Codes des Shops", each in backticks.
std::set<std::string> CodeTableCodes(const std::string& page) {
  std::set<std::string> codes;
  std::istringstream lines(page);
  bool inSection = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("## ")) inSection = line.find("Die Codes des Shops") != std::string::npos;
    if (!inSection || !line.starts_with("|")) continue;
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
      const std::size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      codes.insert(cell.substr(open + 1, close - open - 1));
      open = close + 1;
    }
  }
  return codes;
}

TEST(HelpPage, ItsCodeTableNamesEveryCodeOfTheTestShop) {
  const fs::path root = KORVANEL_SOURCE_DIR;
  const std::set<std::string> table = CodeTableCodes(ReadAll(root / "docs" / "Fehlerhilfe.md"));
  const std::set<std::string> shop = TestShopCodes(root / "tools" / "testshop");
  // The scans found what they look for at all.
  for (const char* known : {"woocommerce_rest_authentication_error", "rest_invalid_param", "product_invalid_sku",
                            "woocommerce_rest_cannot_view"}) {
    EXPECT_TRUE(shop.contains(known)) << "tools/testshop: " << known;
    EXPECT_TRUE(table.contains(known)) << "docs/Fehlerhilfe.md: " << known;
  }
  for (const std::string& code : shop) {
    EXPECT_TRUE(table.contains(code)) << "the code table of docs/Fehlerhilfe.md lacks \"" << code
                                      << "\", which the test shop answers with";
  }
}

}  // namespace
