// The names under which the shop (WordPress 6.1 on a German site) stores an
// uploaded file. The shop rewrites names on upload; a picture is only found
// again when we look it up under the name the shop gave it.
#pragma once

#include <string>
#include <string_view>

namespace brixolt {

// The shop's cleaning of an upload name: accents removed (German umlauts as
// ae, oe, ue, ss), characters such as & ' ( ) dropped, blanks and dashes
// folded into one dash, dots, dashes and underscores trimmed at both ends,
// and the extension in lower case. "Müller Weißburgunder.JPG" becomes
// "Mueller-Weissburgunder.jpg".
std::string CleanFileName(std::string_view name);

// The name a first upload of `name` is stored under: the cleaned name, with
// "-1" before the extension when it ends like one of the shop's own resized
// copies (-300x200, -scaled, -rotated), which the shop never stores as is.
std::string UploadFileName(std::string_view name);

// The name the shop gives the n-th copy (1 to 4) when the name is taken:
// 4711.jpg, 4711-1.jpg, 4711-2.jpg ...; n = 0 gives the name itself.
std::string CopyFileName(std::string_view name, int n);

}  // namespace brixolt
