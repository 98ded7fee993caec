// Reading Korvanel's job file: the five key lines, the text block of a text
// job and the 20-line article blocks of an article job.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "brixolt/job_layout.h"
#include "brixolt/woocommerce/types.h"

namespace brixolt {

inline constexpr std::string_view kJobPrefix = "-fn:=";
inline constexpr std::string_view kArticleMarker = "|||";
inline constexpr std::size_t kMaxPathCharacters = 1000;

// The job file named by Brixolt's first argument ("|||" stands for "1" in an
// article job's name); empty when the argument names none.
std::string JobFilePath(std::string_view argument);

// Lines are taken by position; a line whose key differs leaves its value
// empty, as does a line without "|" or a missing line.
KeyLines ReadKeyLines(const std::vector<std::string>& lines);

// The text between the first "TXT_ANF" and the first "TXT_END" of the
// file's text (lines joined with CR LF); the whole text when a marker is
// missing. `missingMarker` names the first missing marker, or stays empty.
std::string TextBlock(const std::vector<std::string>& lines, std::string* missingMarker = nullptr);

// The value of line `ind`: the text between the first and the second "|",
// apostrophes removed. `bez` only documents the caller's intent.
std::string GetRESTQRYVal(int ind, std::string_view bez, const std::vector<std::string>& Befehlsarray);

// N = (L - 10) / 20 + 1, truncating toward zero: a block whose "ende" line
// is missing still counts.
int ArticleCount(std::size_t lineCount);

// Fills artikel[i] from block i (counted from 1). Throws when the block
// runs past the last line.
void ReadArticle(int i, const std::vector<std::string>& MemoArr, TShopGes& ShopGes);

}  // namespace brixolt
