#include "brixolt/woocommerce/media.h"

#include <stdexcept>

#include "brixolt/messages.h"
#include "brixolt/woocommerce/numbers.h"
#include "brixolt/woocommerce/response_check.h"
#include "brixolt/woocommerce/wp_file_name.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace brixolt {
namespace {

std::string MemberOrEmpty(const platform::JsonValue* object, std::string_view name) {
  return object != nullptr ? platform::MemberTextOf(*object, name) : std::string();
}

std::string_view AfterLastSlash(std::string_view filename) {
  const std::size_t slash = filename.rfind('/');
  return slash == std::string_view::npos ? filename : filename.substr(slash + 1);
}

bool IsPastTheEnd(const platform::JsonValue& answer) {
  const platform::JsonValue* code = answer.Find("code");
  return code != nullptr && code->IsString() && code->text() == "rest_post_invalid_page_number";
}

// Up to two digits (four for the year), nothing else.
std::optional<int> Number(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(int year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return static_cast<long long>(era) * 146097 + dayOfEra - 719468;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The list entry (or the header) that failed; the run goes on after a pause.
void ShowFailure(PictureSurface& surface, const std::string& working) {
  surface.ShowItemFailure(platform::Fill(messages::kFailedAt, {working}));
  surface.Pause(1000);
}

// The shop's refusal as the status line shows it; empty when the item is
// gone (also when it was gone before: a list may name a picture twice).
std::string DeleteMedia(RestFrame& frame, const TWPPic& item) {
  frame.SetResource("/media/" + std::to_string(ToInt(item.id, "Id des Bildes")) + "?force=true");
  const RestAnswer answer = frame.Execute();
  const platform::JsonValue& reply = answer.Json();
  if (answer.status < 400) return {};
  const platform::JsonValue* code = reply.Find("code");
  if (answer.status == 404 && code != nullptr && code->text() == "rest_post_invalid_id") return {};
  return platform::JsonText(reply) + CredentialsHint(reply);
}

// One DELETE frame, its address set per item.
RestFrame DeleteFrame(ShopAccess& access, const TShopGes& ShopGes) {
  RestFrame frame(access, ShopGes);
  frame.AddParameter("force", "true", ParamKind::UrlSegment);
  frame.SetMethod(Method::DELETE);
  return frame;
}

struct Deletion {
  bool sent = false;
  std::string refusal;  // the shop's answer when it refused
};

// Looks the name up, says so, and deletes what it found.
Deletion DeleteByName(PictureSurface& surface, RestFrame& frame, const std::string& name, const TWPAllPics& WPAllPics) {
  TWPPic found;
  int row = 0;
  const bool inShop = SucheBild(name, WPAllPics, found, row);
  surface.ShowStatus("Lösche " + name);
  if (!inShop) return {};
  return {true, DeleteMedia(frame, found)};
}

}  // namespace

// ------------------------------------------------------------ picture list

std::vector<std::string> PictureListEntries(std::string_view list) {
  std::vector<std::string> pieces = platform::Split(list, '|');
  if (pieces.size() < 2) return {};
  pieces.erase(pieces.begin());
  if (list.ends_with('|')) pieces.pop_back();
  return pieces;
}

PictureEntry CutEntry(std::string_view entry) {
  const std::vector<std::string> parts = platform::Split(entry, '>');
  return {parts[0], parts.size() > 1 ? parts[1] : std::string()};
}

// ---------------------------------------------------------- timestamp rule

std::string DatumUmstellen(std::string_view text) {
  const std::string plain = platform::ReplaceAll(platform::ReplaceAll(text, "'", ""), "\"", "");
  auto at = [&plain](std::size_t first, std::size_t count) { return platform::Utf16Mid(plain, first - 1, count); };
  return at(9, 2) + "." + at(6, 2) + "." + at(1, 4) + " " + at(12, 2) + ":" + at(15, 2) + ":" + at(18, 2);
}

std::optional<long long> ReadDatumZeit(std::string_view text) {
  // day.month.year hour:minute:second
  static constexpr char kSeparators[] = {'.', '.', ' ', ':', ':'};
  static constexpr std::size_t kDigits[] = {2, 2, 4, 2, 2, 2};
  std::optional<int> field[6];
  std::size_t start = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::size_t end = i < 5 ? text.find(kSeparators[i], start) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    field[i] = Number(text.substr(start, end - start), kDigits[i]);
    if (!field[i]) return std::nullopt;
    start = end + 1;
  }
  const int day = *field[0], month = *field[1], year = *field[2];
  const int hour = *field[3], minute = *field[4], second = *field[5];
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::optional<long long> ShopTime(std::string_view modified) {
  return ReadDatumZeit(DatumUmstellen(platform::ReplaceAll(modified, "T", " ")));
}

bool IsDue(const TWPPic* inShop, long long listTime) {
  if (inShop == nullptr || inShop->modified.empty()) return true;
  const auto shopTime = ShopTime(inShop->modified);
  return !shopTime || *shopTime < listTime;
}

// ------------------------------------------------------------ shop's side

ShopResult WooGetBilder(ShopAccess& access, const TShopGes& ShopGes, TWPAllPics& WPAllPics, int page) {
  if (WPAllPics.total != (page - 1) * kListPageSize) return {};
  RestFrame frame(access, ShopGes);
  frame.SetResource("/media/");
  frame.AddListPage(page, "desc");  // newest first, as by default
  frame.SetMethod(Method::GET);
  const RestAnswer answer = frame.Execute();
  if (page == 1) WPAllPics.total = 0;
  const platform::JsonValue& reply = answer.Json();
  if (IsPastTheEnd(reply)) return {};
  const AnswerCheck check = TestAntwort(reply);
  if (check.refused) return ResultOfCheck(check, reply);
  const auto& items = platform::ExpectArray(reply, reply).elements();
  if (page > kMaxListPages && !items.empty()) {
    throw std::runtime_error(std::string(messages::kTooManyPictures));
  }
  int row = (page - 1) * kListPageSize;
  for (const platform::JsonValue& media : items) {
    WPAllPics.total = ++row;
    JsonToBild(platform::ExpectObject(media, reply), WPAllPics, row);
  }
  return ResultOfCheck(check, reply);
}

void JsonToBild(const platform::JsonValue& media, TWPAllPics& WPAllPics, int row) {
  if (WPAllPics.pic.size() <= static_cast<std::size_t>(row)) WPAllPics.pic.resize(static_cast<std::size_t>(row) + 1);
  TWPPic& pic = WPAllPics.pic[static_cast<std::size_t>(row)];
  pic.deleted = false;
  pic.id = MemberOrEmpty(&media, "id");
  pic.slug = MemberOrEmpty(&media, "slug");
  pic.link = MemberOrEmpty(&media, "link");
  pic.source_url = MemberOrEmpty(&media, "source_url");
  pic.post = MemberOrEmpty(&media, "post");
  pic.date = MemberOrEmpty(&media, "date");
  pic.modified = MemberOrEmpty(&media, "modified");
  const platform::JsonValue* details = media.Find("media_details");
  if (details != nullptr && !details->IsObject()) details = nullptr;
  pic.height = MemberOrEmpty(details, "height");
  pic.width = MemberOrEmpty(details, "width");
  pic.filename = MemberOrEmpty(details, "file");
  const platform::JsonValue* original = details != nullptr ? details->Find("original_image") : nullptr;
  pic.original_image = original != nullptr && original->IsString() ? original->text() : std::string();
  const platform::JsonValue* guid = media.Find("guid");
  if (guid != nullptr && !guid->IsObject()) guid = nullptr;
  pic.guid = MemberOrEmpty(guid, "rendered");
}

std::string StoredFileName(const TWPPic& pic) {
  if (!pic.original_image.empty()) return pic.original_image;
  if (!pic.filename.empty()) return std::string(AfterLastSlash(pic.filename));
  return std::string(AfterLastSlash(pic.source_url));
}

bool SucheBild(std::string_view name, const TWPAllPics& WPAllPics, TWPPic& found, int& row) {
  found = TWPPic{};
  if (name.empty()) return false;  // an item the shop sent without any name is no match
  for (int r = 1; r <= WPAllPics.total; ++r) {
    const TWPPic& pic = WPAllPics.pic[static_cast<std::size_t>(r)];
    if (StoredFileName(pic) == name) {
      found = pic;
      row = r;
      return true;
    }
  }
  return false;
}

void WooDelAlteBilder(ShopAccess& access, PictureSurface& surface, const TShopGes& ShopGes, std::string_view name,
                      const TWPAllPics& WPAllPics) {
  RestFrame frame = DeleteFrame(access, ShopGes);
  surface.ShowStatus("Löschen der alten Bilder");
  if (name.empty()) return;
  for (int n = 0; n <= 4; ++n) DeleteByName(surface, frame, CopyFileName(name, n), WPAllPics);
}

void WooPostBilder(ShopAccess& access, PictureSurface& surface, const TShopGes& ShopGes, const TWPAllPics& WPAllPics) {
  RestFrame frame(access, ShopGes);
  frame.SetResource("/media");
  frame.SetMethod(Method::POST);
  const std::vector<std::string> entries = PictureListEntries(ShopGes.Page);
  surface.SetProgressMax(static_cast<int>(entries.size()));
  surface.ShowProgress(true);

  for (std::size_t i = 0; i < entries.size(); ++i) {
    surface.SetProgressPosition(static_cast<int>(i + 1));
    surface.TestAbbruch();
    const PictureEntry entry = CutEntry(entries[i]);
    const std::string path = platform::ReplaceAll(platform::ReplaceAll(entry.path, "\"", ""), "\r\n", "");
    if (path.empty()) continue;
    const platform::PathParts parts = platform::SplitPath(path);
    // The shop rewrites names (4711.JPG becomes 4711.jpg): we send and look
    // for the name it will store, or the picture is never found again.
    const std::string name = UploadFileName(parts.name);
    TWPPic found;
    int row = 0;
    const bool inShop = SucheBild(name, WPAllPics, found, row);
    // Without a time there is no telling whether the shop's copy is older.
    const auto listTime = ReadDatumZeit(DatumUmstellen(entry.timestamp));
    if (!listTime) {
      ShowFailure(surface, path);
      continue;
    }
    if (!IsDue(inShop ? &found : nullptr, *listTime)) continue;

    WooDelAlteBilder(access, surface, ShopGes, name, WPAllPics);
    std::string working = path;
    try {
      frame.ClearParameters();  // the previous picture's bytes go now
      // The picture's folder becomes the current one. The path is read whole
      // and needs it not, but a missing folder fails the entry at this step,
      // and a relative path in a later entry is read from this folder.
      if (!parts.folder.empty()) platform::SetCurrentFolder(parts.folder);
      if (!surface.ShowPicture(path)) throw std::runtime_error("kein anzeigbares Bild");
      std::string bytes = platform::ReadFileBytes(path);
      surface.ShowStatus("upload: " + parts.name);
      // A name with a line break or another control character is refused
      // before anything is sent (CheckHeaderLines).
      working = "attachment; filename=" + name;
      frame.AddParameter("Content-Disposition", working, ParamKind::Header, true);
      frame.AddBody(std::move(bytes), "text/plain");
      const RestAnswer answer = frame.Execute();
      const platform::JsonValue& reply = platform::ExpectObject(answer.Json(), answer.Json());
      const AnswerCheck check = TestAntwort(reply);
      if (check.status) surface.ShowError(*check.status);
      // An accepted upload names where the picture now is.
      const bool linked = reply.Find("link") != nullptr;
      if (!check.refused && !linked) throw std::runtime_error("Antwort ohne link");
    } catch (const JobStop&) {
      throw;
    } catch (const std::exception&) {
      // Whatever fails for this one picture, a failed exchange included, is
      // shown as "Fehler bei" and the run goes on with the next; it is no
      // error status, so it alone does not make the outcome "ERROR". A
      // cancel (ProgramEnd) is no std::exception and passes.
      ShowFailure(surface, working);
    }
  }
}

void WooDelAlleBilder(ShopAccess& access, PictureSurface& surface, const TShopGes& ShopGes, const TWPAllPics& WPAllPics) {
  RestFrame frame = DeleteFrame(access, ShopGes);
  surface.ShowStatus("Löschen der alten Bilder");
  const std::vector<std::string> entries = PictureListEntries(ShopGes.Page);
  surface.SetProgressMax(static_cast<int>(entries.size()));
  surface.ShowProgress(true);

  int sent = 0, refused = 0;
  std::string lastName, lastRefusal;
  // A refusal stands on the status line; the run goes on with the others.
  const auto remove = [&](const std::string& name) {
    const Deletion deletion = DeleteByName(surface, frame, name, WPAllPics);
    sent += deletion.sent ? 1 : 0;
    if (deletion.refusal.empty()) return;
    ++refused;
    lastName = name;
    lastRefusal = deletion.refusal;
    surface.ShowError({platform::Fill(messages::kDeletionRefused, {name, deletion.refusal}), true});
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    surface.TestAbbruch();
    if (entries[i].empty()) continue;
    const std::string path = CutEntry(entries[i]).path;
    surface.SetProgressPosition(static_cast<int>(i + 1));
    if (path.empty()) break;
    // The line break that ends a list line without a time is no part of the name.
    const std::string name = UploadFileName(
        platform::SplitPath(platform::ReplaceAll(platform::ReplaceAll(path, "\"", ""), "\r\n", "")).name);
    if (name.empty()) continue;
    remove(name);
    remove(CopyFileName(name, 1));
  }
  // The pictures are still in the shop: the job must not end "OK".
  if (refused > 0) {
    surface.ShowError({platform::Fill(messages::kDeletionsRefused,
                                      {std::to_string(refused), std::to_string(sent), lastName, lastRefusal})});
  }
}

}  // namespace brixolt
