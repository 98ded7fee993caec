// The article of the re-upload measurements: German names with quotes and
// an ampersand, a description with markup and entities, decimal commas, an
// offer on every seventh. Each bench gives it its own number and category
// names, and its picture.
#pragma once

#include <string>
#include <utility>

#include "job_writer.h"

namespace bench {

inline jobwriter::Article ReuploadArticle(int i, std::string anr, std::string mainCategory, std::string subCategory) {
  jobwriter::Article a;
  a.pANR = std::move(anr);
  a.pname = "Sp\xC3\xA4tburgunder \"Nr. " + std::to_string(i) + "\" & Co";
  a.pbesch = "<p>Kr\xC3\xA4" "ftig &amp; rund.<br />Zu Wild &ndash; und K\xC3\xA4se.</p>";
  a.pKbesch = "0,75 l";
  a.pgew = "0,75";
  a.Hervorheben = i % 25 == 0 ? "true" : "false";
  a.pPreis = std::to_string(8 + i % 40) + ",90";
  if (i % 7 == 0) {
    a.aktionspreis = std::to_string(6 + i % 5) + ",50";
    a.aktionVon = "2026-12-01";
    a.AktionBis = "2027-01-31";
  }
  a.flwid = "8";
  a.pppl = "30,5";
  a.pHKat = std::move(mainCategory);
  a.pKat = std::move(subCategory);
  a.HKPOS = std::to_string(i % 10 + 1);
  a.KPOS = std::to_string(i % 40 + 1);
  a.RPOS = std::to_string(i);
  return a;
}

}  // namespace bench
