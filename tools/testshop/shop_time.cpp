#include "testshop/shop_time.h"

#include <chrono>
#include <cstdio>
#include <regex>

namespace testshop {
namespace {

struct Civil {
  int year, month, day, hour, minute, second;
};

Civil ToCivil(EpochSeconds seconds) {
  using namespace std::chrono;
  const sys_seconds point{std::chrono::seconds{seconds}};
  const auto dayPoint = floor<days>(point);
  const year_month_day date{dayPoint};
  const hh_mm_ss time{point - dayPoint};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count())};
}

std::optional<EpochSeconds> FromCivil(const Civil& c) {
  using namespace std::chrono;
  const year_month_day date{year{c.year}, month{static_cast<unsigned>(c.month)}, day{static_cast<unsigned>(c.day)}};
  if (!date.ok() || c.hour > 23 || c.minute > 59 || c.second > 59) return std::nullopt;
  const sys_seconds point = sys_days{date} + hours{c.hour} + minutes{c.minute} + seconds{c.second};
  return point.time_since_epoch().count();
}

}  // namespace

std::string IsoTime(EpochSeconds utc, int offsetMinutes) {
  const Civil c = ToCivil(utc + offsetMinutes * 60);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return buffer;
}

std::string UploadFolder(EpochSeconds utc, int offsetMinutes) {
  const Civil c = ToCivil(utc + offsetMinutes * 60);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d", c.year, c.month);
  return buffer;
}

std::optional<EpochSeconds> ParseLocalTime(const std::string& text, int offsetMinutes) {
  static const std::regex iso(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ](\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)");
  static const std::regex german(R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)");
  std::smatch m;
  Civil c{};
  const auto number = [&](int index) { return m[index].matched ? std::stoi(m[index].str()) : 0; };
  if (std::regex_match(text, m, iso)) {
    c = {number(1), number(2), number(3), number(4), number(5), number(6)};
  } else if (std::regex_match(text, m, german)) {
    c = {number(3), number(2), number(1), number(4), number(5), number(6)};
  } else {
    return std::nullopt;
  }
  const auto local = FromCivil(c);
  if (!local) return std::nullopt;
  return *local - offsetMinutes * 60;
}

}  // namespace testshop
