// The job record that every shop operation receives.
#pragma once

#include <array>
#include <string>

namespace brixolt {

inline constexpr int kMaxArtikel = 500;

// One Korvanel article, as read from a 20-line block of the job file.
struct TShopartikel {
  std::string pANR;  // article number, the product's sku
  std::string pname;
  std::string pbesch;
  std::string pKbesch;
  std::string pgew;
  std::string Hervorheben;
  std::string pPreis;
  std::string aktionspreis;
  std::string aktionVon;
  std::string AktionBis;
  std::string pic;
  std::string flwid;
  std::string HKPOS;
  std::string pHKat;  // entity form
  std::string pKat;   // entity form
  std::string pppl;
  std::string RPOS;
  std::string KPOS;
  std::string picPath;
};

struct TShopGes {
  std::string host;
  std::string user;
  std::string pw;
  std::string fn;
  int total = 0;
  std::array<TShopartikel, kMaxArtikel + 1> artikel{};  // index 0 never filled
  std::string Page;
};

}  // namespace brixolt
