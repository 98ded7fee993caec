// Text helpers. Inside the programs every text is UTF-8 in a std::string;
// where the system counts characters it counts UTF-16 code units, as the
// Windows programs do.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Invalid UTF-8 sequences decode as U+FFFD, so no input can break a caller.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
void AppendUtf8(std::string& out, char32_t codePoint);

// Windows-1252, the ANSI code page Korvanel writes in. Bytes without a
// character of their own map to the control code of the same value, as
// Windows does.
std::string Windows1252ToUtf8(std::string_view bytes);

// One character per byte: "\xC3\xBC" becomes the two characters U+00C3 U+00BC.
std::string BytesAsCharacters(std::string_view bytes);

std::size_t Utf16Length(std::string_view utf8);
// The first `count` UTF-16 code units (a surrogate pair is never split).
std::string Utf16Left(std::string_view utf8, std::size_t count);
// From UTF-16 unit `first` (0-based) on, at most `count` units.
std::string Utf16Mid(std::string_view utf8, std::size_t first, std::size_t count);

// A-Z as a-z; every other byte as it is.
std::string AsciiLower(std::string_view text);

// The text with each "…" in turn replaced by the next of `parts`; a "…"
// without a part stays.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> parts);

// Replace every non-overlapping occurrence, scanning from the left and
// never rescanning an inserted replacement.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::vector<std::string> Split(std::string_view text, char separator);

// Lines as a text list sees them: breaks are CR LF, LF or CR; a break at the
// very end does not start another line.
std::vector<std::string> SplitLines(std::string_view text);
// Every line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// A text file's bytes as UTF-8: a byte-order mark selects UTF-8, UTF-16 LE
// or UTF-16 BE; without one the bytes are in the ANSI code page.
std::string DecodeTextFile(std::string_view bytes);

// The ANSI code page is Windows-1252 unless the platform names the system's
// own (Windows: GetACP) through this, once at start.
using AnsiDecoder = std::string (*)(std::string_view bytes);
void SetAnsiDecoder(AnsiDecoder decoder);

}  // namespace platform
