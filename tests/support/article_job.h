// Article jobs as Korvanel writes them: five key lines, four free lines,
// then 20 lines per article.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct Article {
  std::string pANR, pname, pbesch, pKbesch, pgew, Hervorheben = "false", pPreis, aktionspreis, aktionVon, AktionBis;
  std::string pic, flwid, HKPOS = "0", pHKat, pKat, picPath, pppl, RPOS, KPOS = "0";
};

inline std::string ArticleBlocks(const std::vector<Article>& articles) {
  std::string text = "frei\r\nfrei\r\nfrei\r\nfrei\r\n";
  for (const Article& a : articles) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"$pANR", &a.pANR},         {"$pname", &a.pname},       {"$pbesch", &a.pbesch},
        {"$pKbesch", &a.pKbesch},   {"$pgew", &a.pgew},         {"Hervorheben", &a.Hervorheben},
        {"$pPreis", &a.pPreis},     {"$aktionspreis", &a.aktionspreis}, {"$aktionVon", &a.aktionVon},
        {"$AktionBis", &a.AktionBis}, {"$pic", &a.pic},         {"$flwid", &a.flwid},
        {"$HKPOS", &a.HKPOS},       {"$pHKat", &a.pHKat},       {"$pKat", &a.pKat},
        {"$picPath", &a.picPath},   {"$pppl", &a.pppl},         {"$RPOS", &a.RPOS},
        {"$KPOS", &a.KPOS},
    };
    for (const auto& [tag, value] : fields) text += std::string(tag) + "|" + *value + "\r\n";
    text += "ende\r\n";
  }
  return text;
}

}  // namespace testsupport
