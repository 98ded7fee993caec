// The rules that predict what the shop stores, each with pairs a real shop
// (WooCommerce 7.8 and 11, German) gave back for what it was sent, read in
// edit context; and inputs whose stored form is not certain.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "brixolt/woocommerce/stored_forms.h"

namespace brixolt {
namespace {

constexpr std::nullopt_t kNotCertain = std::nullopt;

struct Pair {
  std::string sent;
  std::optional<std::string> stored;
};

TEST(StoredForms, Texts) {
  const Pair descriptions[] = {
      {"Riesling & Co", "Riesling &amp; Co"},
      {"C&A", "C&amp;A"},
      {"x &", "x &amp;"},
      {"&amp; schon", "&amp; schon"},
      {"a &nbsp; b", "a &nbsp; b"},
      {"a &euro; b", "a &euro; b"},
      {"a &#228;", "a &#228;"},
      {"Zeile1\r\nZeile2", "Zeile1\r\nZeile2"},
      {" vorn", " vorn"},
      {"a  b ", "a  b "},
      {"Grüner Veltliner", "Grüner Veltliner"},
      {"Café – “gut”", "Café – “gut”"},
      {"100 %", "100 %"},
      {"a<br>b", "a<br>b"},
      {"a<br />b", "a<br />b"},
      {"<strong>x</strong>", "<strong>x</strong>"},
      {"<ul><li>a</li></ul>", "<ul><li>a</li></ul>"},
      {"<p>x</p>\r\n<p>y</p>", "<p>x</p>\r\n<p>y</p>"},
      {"a\\b", kNotCertain},                        // stored "ab"
      {"<script>x</script>", kNotCertain},          // stored "x"
      {"5 < 6 > 4", kNotCertain},                   // stored "5  4"
      {"a&b;c", kNotCertain},                       // stored "a&amp;b;c"
      {"&#8;", kNotCertain},                        // stored "&#008;"
      {"<p style=\"color:red\">x</p>", kNotCertain},  // kept here; which attributes stay is the shop's choice
  };
  for (const auto& p : descriptions) EXPECT_EQ(StoredText(p.sent, false), p.stored) << p.sent;

  const Pair names[] = {
      {"end ", "end"},
      {" start", "start"},
      {"tab\t", "tab"},
      {"Zeile\r\n", "Zeile"},
      {"a  b ", "a  b"},
      {"Riesling & Co", "Riesling &amp; Co"},
  };
  for (const auto& p : names) EXPECT_EQ(StoredText(p.sent, true), p.stored) << p.sent;
}

TEST(StoredForms, Numbers) {
  const Pair germanShop[] = {
      {"12,50", "12.50"}, {"12.50", "12.50"}, {"12.5", "12.5"}, {"0,75", "0.75"}, {" 9,90 ", "9.90"},
      {"9,9", "9.9"},     {"-1", "-1"},       {"", ""},         {"012", "012"},
      {"1.234,50", kNotCertain},  // stored "1234.50"
      {"1e3", kNotCertain},       // stored "13"
      {"abc", kNotCertain},       // stored ""
  };
  for (const auto& p : germanShop) EXPECT_EQ(StoredDecimal(p.sent, ','), p.stored) << p.sent;
  // With "." as the shop's separator a "," is dropped ("9,90" became 990).
  EXPECT_EQ(StoredDecimal("9,90", '.'), "990");
  EXPECT_EQ(StoredDecimal("9.90", '.'), "9.90");
  EXPECT_EQ(StoredDecimal("9,90", '\0'), kNotCertain);
  EXPECT_EQ(StoredDecimal("9.90", '\0'), "9.90");

  const Pair positions[] = {{"3", "3"},   {"03", "3"},          {"-2", "-2"},
                            {" 4", "4"},  {"3.0", kNotCertain}, {"", kNotCertain}};
  for (const auto& p : positions) EXPECT_EQ(StoredInteger(p.sent), p.stored) << p.sent;
}

TEST(StoredForms, FlagsAndDates) {
  const Pair flags[] = {{"true", "true"},   {"TRUE", "true"},         {"1", "true"}, {"false", "false"},
                        {"0", "false"},     {"yes", kNotCertain},     {"", kNotCertain}};
  for (const auto& p : flags) EXPECT_EQ(StoredFlag(p.sent), p.stored) << p.sent;

  const Pair dates[] = {
      {"2026-12-01", "2026-12-01T00:00:00"},
      {"2026-12-13T23:59:59", "2026-12-13T23:59:59"},
      {"2026-12-13 10:00:00", "2026-12-13T10:00:00"},
      {"2026-12-13T10:00", "2026-12-13T10:00:00"},
      {"", "null"},
      {"13.12.2026", kNotCertain},   // stored "2026-12-13T00:00:00"
      {"2026-13-45", kNotCertain},   // stored "1970-01-01T00:00:00"
      {"2026-02-29", kNotCertain},
  };
  for (const auto& p : dates) EXPECT_EQ(StoredDate(p.sent), p.stored) << p.sent;
}

}  // namespace
}  // namespace brixolt
