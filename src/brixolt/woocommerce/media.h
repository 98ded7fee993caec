// The shop's media library: Korvanel's article pictures are uploaded when
// they are newer than the shop's copy, and deleted on request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brixolt/woocommerce/frame.h"
#include "brixolt/woocommerce/picture_surface.h"
#include "brixolt/woocommerce/shop_result.h"
#include "brixolt/woocommerce/types.h"
#include "platform/json.h"

namespace brixolt {

struct TWPPic {
  bool deleted = false;
  std::string id;
  std::string slug;
  std::string link;
  std::string filename;  // media_details.file, folders included ("2026/12/4711.jpg")
  std::string width;
  std::string height;
  std::string source_url;
  std::string post;
  std::string guid;
  std::string date;
  std::string modified;  // 2019-05-03T14:22:10
  std::string original_image;  // media_details.original_image: the uploaded name of a scaled-down picture
};

// The name the item was uploaded under: `original_image` when the shop
// scaled the picture down (4711.jpg for 2026/12/4711-scaled.jpg), else the
// part of `filename` after its last "/", else, for a file the shop made no
// details of (a TIFF), the part of `source_url` after its last "/".
std::string StoredFileName(const TWPPic& pic);

struct TWPAllPics {
  int total = 0;
  std::vector<TWPPic> pic = std::vector<TWPPic>(1);  // rows 1 to total; row 0 never filled
};

// ---- the picture list: "|C:\Bilder\4711.jpg>2019-05-03 14:22:10|..."

// The entries between the "|": the text before the first "|" is none, and a
// "|" at the very end adds none.
std::vector<std::string> PictureListEntries(std::string_view list);

struct PictureEntry {
  std::string path;       // before the first ">"
  std::string timestamp;  // between the first and a second ">"
};
PictureEntry CutEntry(std::string_view entry);

// ---- the timestamp rule

// "2019-05-03 14:22:10" as "03.05.2019 14:22:10": the six numbers are taken
// by position once apostrophes and double quotes are gone.
std::string DatumUmstellen(std::string_view text);
// Seconds of a "day.month.year hour:minute:second" text, read without any
// regional setting; nothing when it is no valid date and time.
std::optional<long long> ReadDatumZeit(std::string_view text);
// Seconds of a time as the shop writes it (2019-05-03T14:22:10), read as
// the list's times are; nothing when it is no valid date and time.
std::optional<long long> ShopTime(std::string_view modified);
// Due when the shop has no such item, its `modified` is empty or not a
// date, or it is older than the list's time.
bool IsDue(const TWPPic* inShop, long long listTime);

// ---- the shop's side

// Reads page n into the table when the pages before it were full. Refused
// when the shop refused the page; a page past the end of a library of 100,
// 200 ... items is no refusal, just the end. A page beyond kMaxListPages
// that still holds pictures throws.
ShopResult WooGetBilder(ShopAccess& access, const TShopGes& ShopGes, TWPAllPics& WPAllPics, int page);
// Missing members, or a media_details or guid that is no object, leave
// their fields empty.
void JsonToBild(const platform::JsonValue& media, TWPAllPics& WPAllPics, int row);
// The first row whose StoredFileName equals the name, case-sensitively.
// Leaves row alone when none does. Names are those the shop stores
// (UploadFileName), not the desktop's.
bool SucheBild(std::string_view name, const TWPAllPics& WPAllPics, TWPPic& found, int& row);

// The upload run of PICSUpl and PICSUplALL (both select the same pictures).
// Status, progress, picture box, cancel test and pause go through the
// surface.
void WooPostBilder(ShopAccess& access, PictureSurface& surface, const TShopGes& ShopGes, const TWPAllPics& WPAllPics);
// Deletes the shop's items of the name (as the shop stores it) and of its
// copies name-1.jpg to name-4.jpg.
void WooDelAlteBilder(ShopAccess& access, PictureSurface& surface, const TShopGes& ShopGes, std::string_view name,
                      const TWPAllPics& WPAllPics);
// The deletion run of PICSDelALL: each listed picture and its first copy;
// it ends at the first entry with an empty path. A refused deletion stands
// as an error on the status line, and the run goes on.
void WooDelAlleBilder(ShopAccess& access, PictureSurface& surface, const TShopGes& ShopGes, const TWPAllPics& WPAllPics);

}  // namespace brixolt
