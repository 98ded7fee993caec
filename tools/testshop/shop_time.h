// The shop's clock texts: "2026-12-12T14:40:03" in local time and in GMT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testshop {

using EpochSeconds = std::int64_t;

// "YYYY-MM-DDTHH:MM:SS" of a point in time shifted by the offset.
std::string IsoTime(EpochSeconds utc, int offsetMinutes);

// "YYYY/MM", the upload folder of that time (local).
std::string UploadFolder(EpochSeconds utc, int offsetMinutes);

// Reads what strtotime() reads from the shop's forms: "2026-12-24",
// "2026-12-24T10:00:00", "2026-12-24 10:00", "24.12.2026". The text is local
// time; the result is UTC.
std::optional<EpochSeconds> ParseLocalTime(const std::string& text, int offsetMinutes);

}  // namespace testshop
