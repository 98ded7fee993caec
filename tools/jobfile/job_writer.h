// Job files as Korvanel writes them, for the tests, the benchmarks and (via
// write_job) the scripts: the layout comes from the reader's own table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "brixolt/job_layout.h"

namespace jobwriter {

using brixolt::KeyLines;

// One of the forms Korvanel writes; without it the lines read as Windows-1252.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// An article with the values Korvanel writes for a plain one.
struct Article : brixolt::TShopartikel {
  Article() {
    Hervorheben = "false";
    HKPOS = "0";
    KPOS = "0";
  }
};

// The five key lines, each ending in CR LF.
std::string KeyLinesText(const KeyLines& keys);

// "TXT_ANF", the text as it stands, "TXT_END" and CR LF.
std::string TextBlock(std::string_view text);

// The four free lines, then one block per article.
std::string ArticleBlocks(const std::vector<Article>& articles);

}  // namespace jobwriter
