#include "brixolt/woocommerce/convert.h"

#include <gtest/gtest.h>

#include <string>

namespace brixolt {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The characters U+0000..U+00FF for the given bytes, in our UTF-8 strings.
std::string Latin1(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

TEST(Utf8Kurz, KeepsAtMost254BytesAndDropsLongerTexts) {
  const struct {
    std::string input, expected;
  } cases[] = {
      {"", ""},
      {"Rotwein", "Rotwein"},
      {"Ä", Latin1("\xC3\x84")},
      {Repeat("a", 254), Repeat("a", 254)},
      {Repeat("a", 255), Repeat("a", 254)},
      {Repeat("a", 256), ""},
      {Repeat("ü", 127), Latin1(Repeat("\xC3\xBC", 127))},
      {Repeat("ü", 127) + "a", Latin1(Repeat("\xC3\xBC", 127))},
      {Repeat("a", 253) + "ü", Repeat("a", 253)},  // 255 bytes: the whole ü goes
      {Repeat("ü", 128), ""},
      {"\xF0\x9F\x8D\xB7", Latin1("\xF0\x9F\x8D\xB7")},  // one character, four bytes
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Kurz(c.input), c.expected) << c.input.size();
}

TEST(QuoteToApos, TurnsOnlyDoubleQuotesIntoApostrophes) {
  EXPECT_EQ(QuoteToApos("ohne Anführung"), "ohne Anführung");
  EXPECT_EQ(QuoteToApos("12\" Flasche \\ \n"), "12' Flasche \\ \n");
}

TEST(JsonFeld, BuildsOnePairWithoutApostrophesAndWithEscapedControls) {
  const struct {
    std::string name, value, expected;
  } cases[] = {
      {"sku", "A'1", " \"sku\": \"A1\""},
      {"name", "", " \"name\": \"\""},
      {"sku", "A\"1", " \"sku\": \"A\"1\""},  // a quote stays, so the shop refuses visibly
      {"description", "Zeile 1\r\nZeile 2\tc:\\wein", " \"description\": \"Zeile 1\\r\\nZeile 2\\tc:\\\\wein\""},
      {"x", std::string("a\x01" "b\x1f", 4), " \"x\": \"a\\u0001b\\u001f\""},
      {"name", "Grüner Veltliner", " \"name\": \"Grüner Veltliner\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonFeld(c.name, c.value), c.expected);
}

TEST(TextToEntity, ReplacesTheAmpersandLast) {
  const struct {
    std::string input, expected;
  } cases[] = {
      {"Rot & Weiß", "Rot &amp; Weiß"},
      {"5\"", "5&amp;quot;"},
      {"d'Arenberg", "d&amp;apos;Arenberg"},
      {"<b>", "&amp;lt;b&amp;gt;"},
      {"&amp;", "&amp;amp;"},
      {"Weißwein", "Weißwein"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToEntity(c.input), c.expected);
}

}  // namespace
}  // namespace brixolt
