#include "brixolt/job_file.h"

#include <gtest/gtest.h>

#include "job_writer.h"

#include <string>
#include <vector>

namespace brixolt {
namespace {

std::vector<std::string> KeyLinesFor(const std::string& what) {
  return {"host|https://shop.example/wp-json/wc/v3|rest", "user|ck_1", "pw|cs_2", "what|" + what, "fn|C:\\out.txt"};
}

// An article job of `articles` blocks; `lastBlockComplete` adds the 20th line.
std::vector<std::string> ArticleJob(int articles, bool lastBlockComplete) {
  std::vector<std::string> lines = KeyLinesFor("PRODAnl");
  for (int i = 0; i < 4; ++i) lines.push_back("frei");
  for (int a = 1; a <= articles; ++a) {
    for (int k = 0; k < 19; ++k) lines.push_back("tag|" + std::to_string(a) + "-" + std::to_string(k) + "|rest");
    if (a < articles || lastBlockComplete) lines.push_back("ende");
  }
  return lines;
}

TEST(ReadKeyLines, TakesTheSecondPartByPositionAndChecksTheKey) {
  std::vector<std::string> lines = KeyLinesFor("SetAGB");
  KeyLines keys = ReadKeyLines(lines);
  EXPECT_EQ(keys.host, "https://shop.example/wp-json/wc/v3");
  EXPECT_EQ(keys.user, "ck_1");
  EXPECT_EQ(keys.pw, "cs_2");
  EXPECT_EQ(keys.what, "SetAGB");
  EXPECT_EQ(keys.fn, "C:\\out.txt");

  lines[1] = "User|ck_1";  // wrong key: the value stays empty
  lines[2] = "pw";         // no "|"
  lines[3] = "what|";
  keys = ReadKeyLines(lines);
  EXPECT_EQ(keys.user, "");
  EXPECT_EQ(keys.pw, "");
  EXPECT_EQ(keys.what, "");
  EXPECT_EQ(ReadKeyLines({"host|h"}).fn, "");  // fewer than five lines
  EXPECT_EQ(ReadKeyLines({"what|it's"}).host, "");
  EXPECT_EQ(ReadKeyLines({"host|it's"}).host, "it's");  // key lines keep apostrophes
}

TEST(TextBlock, IsTheTextBetweenTheMarkers) {
  std::string missing;
  std::vector<std::string> lines = KeyLinesFor("SetAGB");
  lines.insert(lines.end(), {"TXT_ANF", "Inhalt", "TXT_END"});
  EXPECT_EQ(TextBlock(lines, &missing), "\r\nInhalt\r\n");
  EXPECT_EQ(missing, "");

  std::vector<std::string> noEnd = KeyLinesFor("SetAGB");
  noEnd.insert(noEnd.end(), {"TXT_ANF", "Inhalt"});
  EXPECT_EQ(TextBlock(noEnd, &missing), "host|https://shop.example/wp-json/wc/v3|rest\r\nuser|ck_1\r\npw|cs_2\r\n"
                                        "what|SetAGB\r\nfn|C:\\out.txt\r\nTXT_ANF\r\nInhalt\r\n");
  EXPECT_EQ(missing, "TXT_END");

  std::vector<std::string> reversed = KeyLinesFor("SetAGB");
  reversed.insert(reversed.end(), {"TXT_END", "Inhalt", "TXT_ANF"});
  EXPECT_EQ(TextBlock(reversed, &missing), "");
  EXPECT_EQ(missing, "");

  EXPECT_EQ(TextBlock({"TXT_ANFTXT_END"}), "");
  TextBlock({"nichts"}, &missing);
  EXPECT_EQ(missing, "TXT_ANF");
}

TEST(GetRESTQRYVal, TakesTheSecondPartWithoutApostrophes) {
  const std::vector<std::string> lines{"$pname|Château d'Yquem", "$pPreis|12,50|19,90", "$pic", "$pgew|"};
  EXPECT_EQ(GetRESTQRYVal(0, "$pname", lines), "Château dYquem");
  EXPECT_EQ(GetRESTQRYVal(1, "$pPreis", lines), "12,50");
  EXPECT_EQ(GetRESTQRYVal(2, "$pic", lines), "");
  EXPECT_EQ(GetRESTQRYVal(3, "$pgew", lines), "");
  // The file's count of lines, and the missing line counted from 1 as in the file.
  try {
    GetRESTQRYVal(4, "$x", lines);
    ADD_FAILURE() << "no error for a line past the end";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(),
                 "Die Auftragsdatei hat nur 4 Zeilen; der letzte Artikelblock ist unvollständig (Zeile 5 fehlt).");
  }
}

TEST(ArticleJob, CountsArticlesFromTheLineCountAndRefusesIncompleteBlocks) {
  const struct {
    int articles;
    bool complete;
    std::size_t lineCount;
  } fitting[] = {{1, false, 28}, {1, true, 29}, {2, false, 48}, {2, true, 49}};
  for (const auto& f : fitting) {
    const auto lines = ArticleJob(f.articles, f.complete);
    ASSERT_EQ(lines.size(), f.lineCount);
    const int count = ArticleCount(lines.size());
    EXPECT_EQ(count, f.articles);
    auto shop = std::make_unique<TShopGes>();
    for (int i = 1; i <= count; ++i) ReadArticle(i, lines, *shop);
    EXPECT_EQ(shop->total, f.articles);
    EXPECT_EQ(shop->artikel[static_cast<std::size_t>(f.articles)].pANR, std::to_string(f.articles) + "-0");
    EXPECT_EQ(shop->artikel[static_cast<std::size_t>(f.articles)].KPOS, std::to_string(f.articles) + "-18");
  }
  auto lines = ArticleJob(1, true);
  lines.push_back("one line too many");
  ASSERT_EQ(ArticleCount(lines.size()), 2);
  auto shop = std::make_unique<TShopGes>();
  ReadArticle(1, lines, *shop);
  EXPECT_THROW(ReadArticle(2, lines, *shop), std::out_of_range);
  EXPECT_EQ(ArticleCount(0), 1);
  EXPECT_EQ(ArticleCount(10), 1);
}

TEST(ArticleJob, FillsTheFieldsInBlockOrderAndConvertsCategoryNames) {
  std::vector<std::string> lines = KeyLinesFor("PRODAnl");
  for (int i = 0; i < 4; ++i) lines.push_back("");
  const std::vector<std::string> block{
      "$pANR|4711",    "$pname|Riesling 'Alte Reben'", "$pbesch|B", "$pKbesch|K", "$pgew|0,75",
      "Hervorheben|1", "$pPreis|12,50",                 "$aktionspreis|9,90", "$aktionVon|2026-12-01",
      "$AktionBis|2026-12-31", "$pic|https://bilder/4711.jpg", "$flwid|8", "$HKPOS|2",
      "$pHKat|Rot & Weiß", "$pKat|5\"", "bild|C:\\Bilder\\4711.jpg>x", "$pppl|30", "$RPOS|", "$KPOS|4"};
  lines.insert(lines.end(), block.begin(), block.end());
  auto shop = std::make_unique<TShopGes>();
  ReadArticle(1, lines, *shop);
  const TShopartikel& a = shop->artikel[1];
  EXPECT_EQ(a.pANR, "4711");
  EXPECT_EQ(a.pname, "Riesling Alte Reben");
  EXPECT_EQ(a.pgew, "0,75");
  EXPECT_EQ(a.aktionspreis, "9,90");
  EXPECT_EQ(a.AktionBis, "2026-12-31");
  EXPECT_EQ(a.pic, "https://bilder/4711.jpg");
  EXPECT_EQ(a.HKPOS, "2");
  EXPECT_EQ(a.pHKat, "Rot &amp; Weiß");
  EXPECT_EQ(a.pKat, "5&amp;quot;");
  EXPECT_EQ(a.picPath, "C:\\Bilder\\4711.jpg>x");
  EXPECT_EQ(a.pppl, "30");
  EXPECT_EQ(a.RPOS, "");
  EXPECT_EQ(a.KPOS, "4");
  EXPECT_TRUE(shop->artikel[0].pANR.empty());
}

TEST(ArticleJob, WhatTheTestWriterWritesReadsBackFieldForField) {
  std::vector<jobwriter::Article> written(2);
  for (std::size_t n = 0; n < written.size(); ++n) {
    for (std::size_t k = 0; k < kArticleFields.size(); ++k) {
      written[n].*kArticleFields[k].value = std::to_string(n + 1) + "." + std::to_string(k);
    }
  }
  const std::string text = jobwriter::KeyLinesText({"h", "u", "p", "PRODAnl", "f"}) + jobwriter::ArticleBlocks(written);
  std::vector<std::string> lines;
  for (std::size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
    lines.push_back(text.substr(from, end - from));
  }
  EXPECT_EQ(ReadKeyLines(lines).what, "PRODAnl");
  EXPECT_EQ(ReadKeyLines(lines).fn, "f");
  ASSERT_EQ(ArticleCount(lines.size()), 2);
  auto shop = std::make_unique<TShopGes>();
  for (int i = 1; i <= 2; ++i) ReadArticle(i, lines, *shop);
  for (std::size_t n = 0; n < written.size(); ++n) {
    for (const auto& field : kArticleFields) EXPECT_EQ(shop->artikel[n + 1].*field.value, written[n].*field.value) << field.tag;
  }
}

}  // namespace
}  // namespace brixolt
