// docs/Fehlerhilfe.md stays honest: every text in the sources that can end
// a job stands in it. Such a text is a literal of a statement that throws
// (or that builds the `text` or `message` thrown later), that shows an
// error status, or whose status text begins with "ERROR" or "Fehler bei";
// and the page commands' table of their texts. A message built of pieces
// counts piece by piece: each piece with a word in it must appear. Its table
// of the shop's codes names every code the test shop answers with.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Texts the merchant never sees, each with its reason.
const std::set<std::string> kNotShown = {
    // Caught by the picture loop, which shows "Fehler bei : " instead.
    "kein anzeigbares Bild",
    "Steuerzeichen im Dateinamen",
    "Antwort ohne link",
    // Without a window there is nobody to tell.
    "Das Programmfenster kann nicht angelegt werden.",
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Statement {
  std::string code;                   // without literals and comments
  std::vector<std::string> literals;  // unescaped, in order
};

// Splits C++ source into statements at ";", "{" and "}" outside literals,
// dropping comments and keeping the literals apart.
// "kTable{" or "= {" opens an initialiser, ") {" or "namespace x {" a block.
bool OpensInitialiser(const std::string& code) {
  const std::size_t last = code.find_last_not_of(" \t\r\n");
  if (last == std::string::npos) return false;
  if (code[last] == '=' || code[last] == ',') return true;
  if (code[last] == ')' || code.find("namespace") != std::string::npos || code.find("class ") != std::string::npos ||
      code.find("struct ") != std::string::npos || code.find("enum ") != std::string::npos) {
    return false;
  }
  return code.find("constexpr") != std::string::npos || code.find("const std::") != std::string::npos;
}

std::vector<Statement> Statements(const std::string& source) {
  std::vector<Statement> statements(1);
  int braces = 0;  // inside a table's initialiser
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
      i = source.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
    } else if (c == '\'') {
      // A character literal ('"' among them); digit separators do not occur.
      for (++i; i < source.size() && source[i] != '\''; ++i) {
        if (source[i] == '\\') ++i;
      }
    } else if (c == '"') {
      std::string literal;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) {
          ++i;
          const char e = source[i];
          if (e == 'x') {
            std::size_t digits = 0;
            const int value = std::stoi(source.substr(i + 1, 2), &digits, 16);
            literal.push_back(static_cast<char>(value));
            i += digits;
            continue;
          }
          literal.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e);
        } else {
          literal.push_back(source[i]);
        }
      }
      statements.back().literals.push_back(literal);
      statements.back().code += "\"\"";
    } else if (c == '{' && (braces > 0 || OpensInitialiser(statements.back().code))) {
      // A table's initialiser stays one statement.
      ++braces;
      statements.back().code.push_back(c);
    } else if (c == '}' && braces > 0) {
      --braces;
      statements.back().code.push_back(c);
    } else if (c == ';' || c == '{' || c == '}') {
      statements.emplace_back();
    } else {
      statements.back().code.push_back(c);
    }
  }
  return statements;
}

bool EndsAJob(const Statement& statement) {
  const std::string& code = statement.code;
  // `refusal`: why Pavento gave a download up or would not start it.
  for (const char* ends : {"throw ", "ShowError(", "SetError(", "kPageCommands", "refusal"}) {
    if (code.find(ends) != std::string::npos) return true;
  }
  for (const char* builds : {"text = \"\"", "message = \"\""}) {
    if (code.find(builds) != std::string::npos) return true;
  }
  return std::any_of(statement.literals.begin(), statement.literals.end(), [](const std::string& literal) {
    return literal.starts_with("ERROR") || literal.starts_with("Fehler bei");
  });
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \r\n") - first + 1);
}

bool HasWord(const std::string& text) {
  int letters = 0;
  for (const unsigned char c : text) letters += std::isalpha(c) || c >= 0x80 ? 1 : 0;
  return letters >= 4;
}

TEST(HelpPage, NamesEveryTextThatEndsAJob) {
  const fs::path root = KORVANEL_SOURCE_DIR;
  const std::string page = ReadAll(root / "docs" / "Fehlerhilfe.md");
  ASSERT_FALSE(page.empty());
  std::set<std::string> checked;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    for (const Statement& statement : Statements(ReadAll(entry.path()))) {
      if (!EndsAJob(statement)) continue;
      for (const std::string& literal : statement.literals) {
        const std::string piece = Trimmed(literal);
        if (!HasWord(piece) || kNotShown.contains(piece)) continue;
        checked.insert(piece);
        EXPECT_NE(page.find(piece), std::string::npos)
            << "docs/Fehlerhilfe.md does not name \"" << piece << "\" of " << entry.path().filename();
      }
    }
  }
  // The scan found the texts at all: the outcome lines and a few of each kind.
  for (const char* known : {"REST-Anforderung fehlgeschlagen:", "Fehler bei :", "Der Download ist fehlgeschlagen:",
                            "keine Seite mit \"agb\" gefunden", "ABBRUCH"}) {
    EXPECT_TRUE(checked.contains(known)) << known;
  }
}

TEST(HelpPage, ItsListOfTextsNotShownIsStillTrue) {
  // Each exception must still be a text of the sources, or it goes.
  const fs::path root = KORVANEL_SOURCE_DIR;
  std::string sources;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (entry.is_regular_file()) sources += ReadAll(entry.path());
  }
  for (const std::string& text : kNotShown) EXPECT_NE(sources.find("\"" + text + "\""), std::string::npos) << text;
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
