// The lines of Korvanel's job file, shared by the reader and the test
// writer: five key lines by position; an article job then has four free
// lines and one block per article, its fields in this order and "ende".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "brixolt/woocommerce/types.h"

namespace brixolt {

struct KeyLines {
  std::string host, user, pw, what, fn;
};

inline constexpr std::array<std::string_view, 5> kKeyNames{"host", "user", "pw", "what", "fn"};
inline constexpr int kKeyLineCount = static_cast<int>(kKeyNames.size());
inline constexpr int kFreeLineCount = 4;

// A text job's block lies between these two markers.
inline constexpr std::string_view kTextStart = "TXT_ANF";
inline constexpr std::string_view kTextEnd = "TXT_END";

struct ArticleField {
  std::string_view tag;
  std::string TShopartikel::*value;
};

inline constexpr std::array<ArticleField, 19> kArticleFields{{
    {"$pANR", &TShopartikel::pANR},
    {"$pname", &TShopartikel::pname},
    {"$pbesch", &TShopartikel::pbesch},
    {"$pKbesch", &TShopartikel::pKbesch},
    {"$pgew", &TShopartikel::pgew},
    {"Hervorheben", &TShopartikel::Hervorheben},
    {"$pPreis", &TShopartikel::pPreis},
    {"$aktionspreis", &TShopartikel::aktionspreis},
    {"$aktionVon", &TShopartikel::aktionVon},
    {"$AktionBis", &TShopartikel::AktionBis},
    {"$pic", &TShopartikel::pic},
    {"$flwid", &TShopartikel::flwid},
    {"$HKPOS", &TShopartikel::HKPOS},
    {"$pHKat", &TShopartikel::pHKat},
    {"$pKat", &TShopartikel::pKat},
    {"$picPath", &TShopartikel::picPath},
    {"$pppl", &TShopartikel::pppl},
    {"$RPOS", &TShopartikel::RPOS},
    {"$KPOS", &TShopartikel::KPOS},
}};
inline constexpr std::string_view kArticleEnd = "ende";
inline constexpr int kArticleBlockLines = static_cast<int>(kArticleFields.size()) + 1;

// Line index (from 0) of block `i`'s first field, blocks counted from 1.
constexpr int FirstLineOfArticle(int i) {
  return kKeyLineCount + kFreeLineCount + (i - 1) * kArticleBlockLines;
}

}  // namespace brixolt
