// Where the installers are downloaded from. The host is a setting: built in,
// overridden by pavento.ini beside the program, and that by the environment.
#pragma once

#include <string>
#include <string_view>

namespace pavento {

inline constexpr std::string_view kDefaultDownloadHost = "download.korvanel.de";
inline constexpr std::string_view kHostVariable = "PAVENTO_DOWNLOAD_HOST";

// "Host=" in the section [Download] of pavento.ini; empty when it names none.
std::string HostFromIni(std::string_view iniText);

// The first non-empty of: the environment's value, the ini file's, the default.
std::string DownloadHost(std::string_view environmentValue, std::string_view iniText);

// A host name or address, optionally with ":port"; nothing that could turn
// the address into another path or carry credentials.
bool IsValidHost(std::string_view host);

}  // namespace pavento
