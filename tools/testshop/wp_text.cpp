/*
 * Reproduces a set of WordPress and WooCommerce text filters over UTF-8 strings held as bytes.
 * SplitUtf8, EncodeUtf8 and the accent tables feed the public functions, and several of those are
 * built from each other: SanitizeTitle runs RemoveAccents then SanitizeTitleWithDashes, which uses
 * StripTags, IsValidUtf8 and percent-encoding of lowered code points; SanitizeTermName runs
 * SanitizeTextField then NormalizeEntities; AutoExcerpt strips shortcodes and tags and ends in
 * Wpautop. The only shared state is function-local static tables, built once on first use and
 * read-only after that. No function depends on another having been called first.
 */
#include "testshop/wp_text.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string_view>
#include <vector>

namespace testshop {
namespace {

// What PHP's trim() removes (but for NUL, which a C string cannot hold).
constexpr const char* kPhpTrim = " \t\n\r\v";

// One character of a UTF-8 text: its code point and its bytes.
struct Utf8Char {
  // Decoded value, or the raw lead byte when its sequence would run past the end of the text.
  unsigned codePoint;
  // The character's original bytes, kept so that characters without a mapping pass through
  // unchanged.
  std::string bytes;
};

// Decodes without validating: the length comes from the lead byte alone and continuation bytes are
// not checked. For example, C3 A9 gives length 2 and cp = (0x03 << 6) | 0x29 = 0xE9.
std::vector<Utf8Char> SplitUtf8(const std::string& text) {
  std::vector<Utf8Char> chars;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text is taken as one byte holding the lead's value.
    if (i + length > text.size()) length = 1;
    unsigned cp = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
    for (std::size_t k = 1; k < length; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    chars.push_back({cp, text.substr(i, length)});
    i += length;
  }
  return chars;
}

// Inverse of the decoding, choosing 1 to 4 bytes by range; for example, 0xFC gives 0xC0|3 = C3,
// then 0x80|0x3C = BC.
std::string EncodeUtf8(unsigned cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The search resumes after the inserted text, so the replacement is never rescanned; replacing "-"
// by "--" still ends. An empty `from` would match everywhere, so it returns at once.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

// The cast avoids passing a negative char to isxdigit, which is undefined for values other than
// EOF.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Latin Extended-A (U+0100..U+017F) without accents; '?' marks the ligatures.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// Keyed by code point. Umlauts and the sharp s expand to two letters, so "Größe" becomes
// "Groesse", and U+00A3 maps to nothing and vanishes. U+00D7 and U+00F7 have no entry and keep
// their bytes.
const std::map<unsigned, std::string>& Latin1Accents() {
  static const std::map<unsigned, std::string> table = {
      {0xA3, ""}, {0xAA, "a"},  {0xBA, "o"},  {0xC0, "A"},  {0xC1, "A"}, {0xC2, "A"},  {0xC3, "A"},  {0xC4, "Ae"},
      {0xC5, "A"},  {0xC6, "AE"}, {0xC7, "C"},  {0xC8, "E"}, {0xC9, "E"},  {0xCA, "E"},  {0xCB, "E"},
      {0xCC, "I"},  {0xCD, "I"},  {0xCE, "I"},  {0xCF, "I"}, {0xD0, "D"},  {0xD1, "N"},  {0xD2, "O"},
      {0xD3, "O"},  {0xD4, "O"},  {0xD5, "O"},  {0xD6, "Oe"}, {0xD8, "O"}, {0xD9, "U"},  {0xDA, "U"},
      {0xDB, "U"},  {0xDC, "Ue"}, {0xDD, "Y"},  {0xDE, "TH"}, {0xDF, "ss"}, {0xE0, "a"}, {0xE1, "a"},
      {0xE2, "a"},  {0xE3, "a"},  {0xE4, "ae"}, {0xE5, "a"}, {0xE6, "ae"}, {0xE7, "c"},  {0xE8, "e"},
      {0xE9, "e"},  {0xEA, "e"},  {0xEB, "e"},  {0xEC, "i"}, {0xED, "i"},  {0xEE, "i"},  {0xEF, "i"},
      {0xF0, "d"},  {0xF1, "n"},  {0xF2, "o"},  {0xF3, "o"}, {0xF4, "o"},  {0xF5, "o"},  {0xF6, "oe"},
      {0xF8, "o"},  {0xF9, "u"},  {0xFA, "u"},  {0xFB, "u"}, {0xFC, "ue"}, {0xFD, "y"},  {0xFE, "th"},
      {0xFF, "y"},  {0x20AC, "E"},
  };
  return table;
}

// mb_strtolower() for the letters a German shop meets.
unsigned LowerCodePoint(unsigned cp) {
  // ASCII goes through std::tolower, which changes only A to Z in the default C locale.
  if (cp < 0x80) return static_cast<unsigned>(std::tolower(static_cast<int>(cp)));
  // Capitals U+00C0..U+00DE sit 0x20 below their small letters (U+00C4 becomes U+00E4); U+00D7 is
  // skipped because it is not a letter.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  // In Latin Extended-A an even code point is taken as the capital, with its small letter at the
  // next odd code point (U+0160 becomes U+0161).
  if (cp >= 0x100 && cp <= 0x17F && cp % 2 == 0 && cp != 0x130 && cp != 0x138) return cp + 1;
  return cp;
}

// The lambda splits the list once into a set. Lookups are case-sensitive, so "Auml" and "auml" are
// separate entries.
const std::set<std::string>& AllowedEntityNames() {
  static const std::set<std::string> names = [] {
    std::set<std::string> set;
    const char* list =
        "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg plusmn "
        "acute micro para middot cedil ordm raquo iquest Agrave Aacute Acirc Atilde Auml Aring AElig "
        "Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde "
        "Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml "
        "aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute "
        "ocirc otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml quot amp lt gt apos "
        "OElig oelig Scaron scaron Yuml circ tilde ensp emsp thinsp zwnj zwj lrm rlm ndash mdash lsquo "
        "rsquo sbquo ldquo rdquo bdquo dagger Dagger permil lsaquo rsaquo euro fnof Alpha Beta Gamma "
        "Delta Epsilon Zeta Eta Theta Iota Kappa Lambda Mu Nu Xi Omicron Pi Rho Sigma Tau Upsilon Phi "
        "Chi Psi Omega alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron "
        "pi rho sigmaf sigma tau upsilon phi chi psi omega thetasym upsih piv bull hellip prime Prime "
        "oline frasl weierp image real trade alefsym larr uarr rarr darr harr crarr lArr uArr rArr dArr "
        "hArr forall part exist empty nabla isin notin ni prod sum minus lowast radic prop infin ang and "
        "or cap cup int sim cong asymp ne equiv le ge sub sup nsub sube supe oplus otimes perp sdot "
        "lceil rceil lfloor rfloor lang rang loz spades clubs hearts diams sup1 sup2 sup3 frac14 frac12 "
        "frac34 there4";
    std::string word;
    for (const char* p = list;; ++p) {
      // A blank or the terminator ends a word; empty words are skipped, so doubled blanks are
      // harmless.
      if (*p == ' ' || *p == '\0') {
        if (!word.empty()) set.insert(word);
        word.clear();
        if (*p == '\0') break;
      } else {
        word += *p;
      }
    }
    return set;
  }();
  return names;
}

// Accepts tab, LF and CR, but no other control character below 0x20. It also rejects surrogates,
// U+FFFE, U+FFFF and anything above U+10FFFF; NormalizeEntities uses it to decide whether a
// numeric entity survives.
bool ValidUnicode(unsigned long cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool StartsWithBlockTag(const std::string& text) {
  static const char* const kBlocks[] = {"p",      "div",   "h1",      "h2",  "h3",     "h4",
                                        "h5",     "h6",    "ul",      "ol",  "li",     "table",
                                        "blockquote", "pre", "form", "hr",  "section", "figure",
                                        "address", "dl",   "!--"};
  // The '<' must be the very first byte; Wpautop passes trimmed paragraphs, so leading blanks
  // cannot hide a tag.
  if (text.size() < 2 || text[0] != '<') return false;
  std::size_t end = 1;
  while (end < text.size() && text[end] != ' ' && text[end] != '>' && text[end] != '/') ++end;
  // The name runs up to a blank, '>' or '/', so "<p class=x>" yields "p" and "<br/>" yields "br".
  const std::string tag = ToLowerAscii(text.substr(1, end - 1));
  for (const char* block : kBlocks) {
    // Comments have no delimiter after "--", so "<!--more-->" yields "!--more--" and is matched by
    // prefix.
    if (tag == block || (tag.rfind("!--", 0) == 0 && std::string_view(block) == "!--")) return true;
  }
  return false;
}

}  // namespace

// Returns empty when every byte is in `blanks`; the header gives the default set.
std::string Trim(const std::string& text, const char* blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Works byte by byte, so UTF-8 multi-byte sequences and "%C3"-style octets lose only their ASCII
// capitals.
std::string ToLowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Stricter than SplitUtf8. It rejects stray continuation bytes, leads C0, C1 and F5 or above,
// overlong 3- and 4-byte forms, surrogates and values above U+10FFFF. For example, ED A0 80
// decodes to 0xD800 and fails.
bool IsValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned cp = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07u;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Two-byte overlongs are already excluded because the lead must be at least C2.
    if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

// Pure-ASCII input is returned as it is. Otherwise each character is looked up in the Latin-1
// table, then in the Latin Extended-A string by offset; anything else keeps its bytes.
std::string RemoveAccents(const std::string& text) {
  bool plain = true;
  for (char c : text) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain) return text;
  std::string out;
  for (const auto& ch : SplitUtf8(text)) {
    // The table is a static reference, so fetching it on each pass costs only the call.
    const auto& latin1 = Latin1Accents();
    if (auto it = latin1.find(ch.codePoint); it != latin1.end()) {
      out += it->second;
    } else if (ch.codePoint >= 0x100 && ch.codePoint <= 0x17F) {
      const unsigned index = ch.codePoint - 0x100;
      const char base = kLatinExtendedA[index];
      if (base != '?') {
        out += base;
      } else {
        // The '?' positions are the ligature code points; the default case is the last of them,
        // reached only through a '?'.
        switch (ch.codePoint) {
          case 0x132: out += "IJ"; break;
          case 0x133: out += "ij"; break;
          case 0x152: out += "OE"; break;
          default: out += "oe"; break;
        }
      }
    } else {
      out += ch.bytes;
    }
  }
  return out;
}

// A '<' followed by a letter, '/', '!' or '?' opens a tag that runs to the next '>'; any other '<'
// is kept, so "a < b" stays. "x<b>y</b>" gives "xy", and "a<b" gives "a", because an unclosed tag
// drops the rest of the text.
std::string StripTags(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '<' && (std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!' || next == '?')) {
      const std::size_t close = text.find('>', i);
      if (close == std::string::npos) break;
      i = close;
      continue;
    }
    out += c;
  }
  return out;
}

// Strips tags, drops stray '%', and percent-encodes lowered non-ASCII characters when the text is
// valid UTF-8. Then it lowercases, applies the save-context replacements and removes entities, and
// keeps only [a-z0-9_%-] with blanks turned to single dashes.
std::string SanitizeTitleWithDashes(const std::string& input, bool save) {
  std::string title = StripTags(input);
  // Percent signs survive only as parts of octets.
  std::string kept;
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title[i] == '%') {
      // "%41" is kept whole, but the '%' in "50%" or "%zz" is dropped alone.
      if (i + 2 < title.size() && IsHex(title[i + 1]) && IsHex(title[i + 2])) {
        kept += title.substr(i, 3);
        i += 2;
      }
      continue;
    }
    kept += title[i];
  }
  title = kept;
  // Invalid UTF-8 skips encoding; its bytes above 0x7F are then dropped by the filter below.
  if (IsValidUtf8(title)) {
    std::string encoded;
    for (const auto& ch : SplitUtf8(title)) {
      std::string piece;
      if (ch.codePoint < 0x80) {
        piece = ch.bytes;
      } else {
        // For example, "Ä" is lowered to U+00E4 and written as "%c3%a4", one lowercase octet per
        // byte.
        for (char b : EncodeUtf8(LowerCodePoint(ch.codePoint))) {
          char hex[4];
          std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(b));
          piece += hex;
        }
      }
      // Stops before the first character whose octets would pass 200 bytes, so no character is cut
      // in half and nothing after it is kept.
      if (encoded.size() + piece.size() > 200) break;
      encoded += piece;
    }
    title = encoded;
  }
  // This lowercases octets from the input such as "%C3", so the lowercase patterns below match
  // them too.
  title = ToLowerAscii(title);
  // Runs after lowercasing because every pattern is lowercase. The first list becomes dashes, the
  // second is deleted, the third becomes dashes, and one octet sequence becomes "x".
  if (save) {
    for (const char* dash : {"%c2%a0", "%e2%80%93", "%e2%80%94", "&nbsp;", "&#160;", "&ndash;", "&#8211;",
                             "&mdash;", "&#8212;", "/"}) {
      ReplaceAll(title, dash, "-");
    }
    for (const char* gone :
         {"%c2%ad", "%c2%a1", "%c2%bf", "%c2%ab", "%c2%bb", "%e2%80%b9", "%e2%80%ba", "%e2%80%98", "%e2%80%99",
          "%e2%80%9c", "%e2%80%9d", "%e2%80%9a", "%e2%80%9b", "%e2%80%9e", "%e2%80%9f", "%e2%80%a2", "%c2%a9",
          "%c2%ae", "%c2%b0", "%e2%80%a6", "%e2%84%a2", "%c2%b4", "%cb%8a", "%cc%81", "%cd%81", "%cc%80",
          "%cc%84", "%cc%8c", "%e2%80%8b", "%e2%80%8c", "%e2%80%8d", "%e2%80%8e", "%e2%80%8f", "%e2%80%aa",
          "%e2%80%ab", "%e2%80%ac", "%e2%80%ad", "%e2%80%ae", "%ef%bb%bf"}) {
      ReplaceAll(title, gone, "");
    }
    for (const char* blank : {"%e2%80%80", "%e2%80%81", "%e2%80%82", "%e2%80%83", "%e2%80%84", "%e2%80%85",
                              "%e2%80%86", "%e2%80%87", "%e2%80%88", "%e2%80%89", "%e2%80%8a", "%e2%80%a8",
                              "%e2%80%a9", "%e2%80%af"}) {
      ReplaceAll(title, blank, "-");
    }
    ReplaceAll(title, "%c3%97", "x");
  }
  // Entities go whole: "&" up to the next ";".
  std::string noEntities;
  // An entity runs from '&' to the next ';', searched from two bytes on, so "a & b; c" loses "&
  // b;" and ends up "a-c". An '&' with no later ';' stays here and is dropped by the filter.
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title[i] == '&') {
      const std::size_t semicolon = title.find(';', i + 2);
      if (semicolon != std::string::npos) {
        i = semicolon;
        continue;
      }
    }
    noEntities += title[i];
  }
  std::string out;
  for (char c : noEntities) {
    // Dots become dashes before filtering, so "v1.2" gives "v1-2".
    if (c == '.') c = '-';
    const bool keep = c == '%' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
                      c == '-' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (!keep) continue;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') c = '-';
    // Collapses runs that mix real dashes and converted blanks, so "a - b" gives "a-b".
    if (c == '-' && !out.empty() && out.back() == '-') continue;
    out += c;
  }
  // Can return empty, for example for "!!!".
  return Trim(out, "-");
}

// Accents go first, so "Größe" becomes "groesse" instead of percent octets.
std::string SanitizeTitle(const std::string& title) { return SanitizeTitleWithDashes(RemoveAccents(title), true); }

std::string SanitizeTextField(const std::string& input) {
  // Invalid UTF-8 yields an empty string rather than a partial one.
  if (!IsValidUtf8(input)) return {};
  std::string text = input;
  if (text.find('<') != std::string::npos) {
    // A "<" that opens no tag stays, as "&lt;".
    std::string marked;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A '<' with no '>' anywhere after it becomes "&lt;"; otherwise StripTags would drop the
      // rest of the text. "a <b" gives "a &lt;b".
      if (text[i] == '<' && text.find('>', i) == std::string::npos) {
        marked += "&lt;";
      } else {
        marked += text[i];
      }
    }
    text = StripTags(marked);
  }
  // Each run of CR, LF, tab and space becomes a single space.
  std::string collapsed;
  for (char c : text) {
    const bool blank = c == '\r' || c == '\n' || c == '\t' || c == ' ';
    if (blank) {
      if (collapsed.empty() || collapsed.back() != ' ') collapsed += ' ';
    } else {
      collapsed += c;
    }
  }
  text = Trim(collapsed, kPhpTrim);
  bool found = false;
  // The scan restarts from the start because a removal can join bytes into a new octet; "%%4141"
  // loses "%41" twice and ends empty.
  for (std::size_t i = 0; i + 2 < text.size();) {
    if (text[i] == '%' && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
      text.erase(i, 3);
      found = true;
      i = 0;
      continue;
    }
    ++i;
  }
  // A removal can leave doubled or edge spaces: "a %20 b" becomes "a  b", then "a b".
  if (found) {
    std::string single;
    for (char c : text) {
      if (c == ' ' && !single.empty() && single.back() == ' ') continue;
      single += c;
    }
    text = Trim(single, kPhpTrim);
  }
  return text;
}

// A numeric entity within the digit limits is rewritten canonically, and a named entity of 2 to 8
// letters plus up to 2 digits keeps its '&' only if known. Any other '&' becomes "&amp;" and the
// bytes after it are copied as usual. So "&#65;" gives "&#065;", "&foo;" gives "&amp;foo;" and
// "AT&T" gives "AT&amp;T".
std::string NormalizeEntities(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    // Without a later ';' the body is empty, so the '&' is escaped.
    const std::size_t semicolon = text.find(';', i + 1);
    const std::string body = semicolon == std::string::npos ? std::string() : text.substr(i + 1, semicolon - i - 1);
    bool kept = false;
    if (!body.empty() && body[0] == '#') {
      const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
      const std::string digits = body.substr(hex ? 2 : 1);
      // Limits hex to 6 digits and decimal to 7, so the value from stoul fits in an unsigned long.
      bool ok = !digits.empty() && digits.size() <= (hex ? 6u : 7u);
      for (char c : digits) ok = ok && (hex ? IsHex(c) : std::isdigit(static_cast<unsigned char>(c)) != 0);
      if (ok) {
        const unsigned long cp = std::stoul(digits, nullptr, hex ? 16 : 10);
        if (ValidUnicode(cp)) {
          // Leading zeros go; for an all-zero string, find_first_not_of gives npos and min clamps
          // it to the end. Decimal bodies are then padded to three digits, so "&#9;" gives
          // "&#009;" and "&#x0041;" gives "&#x41;".
          std::string trimmed = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
          if (hex) {
            out += "&#x" + trimmed + ";";
          } else {
            while (trimmed.size() < 3) trimmed.insert(trimmed.begin(), '0');
            out += "&#" + trimmed + ";";
          }
        } else {
          // A well-formed code outside ValidUnicode is escaped whole: "&#1;" gives "&amp;#1;".
          out += "&amp;" + body + ";";
        }
        kept = true;
      }
    } else if (!body.empty()) {
      std::size_t letters = 0;
      while (letters < body.size() && std::isalpha(static_cast<unsigned char>(body[letters]))) ++letters;
      std::size_t digits = letters;
      while (digits < body.size() && std::isdigit(static_cast<unsigned char>(body[digits]))) ++digits;
      // For example, "frac14" (4 letters, 2 digits) and "sup2" pass the shape test; "a1" fails
      // with one letter.
      if (digits == body.size() && letters >= 2 && letters <= 8 && digits - letters <= 2) {
        out += (AllowedEntityNames().count(body) ? "&" : "&amp;") + body + ";";
        kept = true;
      }
    }
    // A recognised entity resumes after its ';'. Otherwise only the '&' is escaped and scanning
    // goes on at the next byte, so "&&amp;" gives "&amp;&amp;".
    if (kept) {
      i = semicolon;
    } else {
      out += "&amp;";
    }
  }
  return out;
}

// A '<' or '>' that is left over is escaped: "1 < 2 > 0" keeps its '<' in StripTags (a blank
// follows it), so the result is "1 &lt; 2 &gt; 0".
std::string SanitizeTermName(const std::string& name) {
  std::string text = NormalizeEntities(SanitizeTextField(name));
  std::string out;
  for (char c : text) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// A backslash is dropped and the byte after it is kept, so "it\'s" gives "it's". "\0" gives a NUL
// byte, and a trailing lone backslash disappears.
std::string StripSlashes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      if (i + 1 < text.size()) {
        ++i;
        out += text[i] == '0' ? '\0' : text[i];
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// Splits on whitespace-only lines into trimmed paragraphs. One that starts with a block tag passes
// as it is; others are wrapped in <p> with inner newlines as "<br />\n". "a\nb\n\nc" gives
// "<p>a<br />\nb</p>\n<p>c</p>\n".
std::string Wpautop(const std::string& input) {
  std::string text = input;
  ReplaceAll(text, "\r\n", "\n");
  ReplaceAll(text, "\r", "\n");
  // Text that is only whitespace gives an empty result instead of an empty paragraph.
  if (Trim(text).empty()) return {};
  std::vector<std::string> paragraphs;
  std::string current;
  std::size_t pos = 0;
  // The "<=" handles the segment after the last newline, and an empty trailing segment after a
  // final '\n' is harmless. pos then passes the end and the loop stops.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    if (Trim(line).empty()) {
      if (!Trim(current).empty()) paragraphs.push_back(Trim(current));
      current.clear();
    } else {
      if (!current.empty()) current += '\n';
      current += line;
    }
    pos = end + 1;
  }
  if (!Trim(current).empty()) paragraphs.push_back(Trim(current));
  std::string out;
  for (const auto& paragraph : paragraphs) {
    if (StartsWithBlockTag(paragraph)) {
      out += paragraph + "\n";
      continue;
    }
    std::string body = paragraph;
    ReplaceAll(body, "\n", "<br />\n");
    out += "<p>" + body + "</p>\n";
  }
  return out;
}

std::string AutoExcerpt(const std::string& content) {
  // Shortcodes such as [woocommerce_cart] never reach an excerpt.
  static const std::regex shortcode(R"(\[/?[A-Za-z_][\w-]*[^\]]*\])");
  // Shortcodes go before tags. The pattern needs a letter or '_' after "[" or "[/", so "[1]"
  // stays.
  std::string text = StripTags(std::regex_replace(content, shortcode, ""));
  std::vector<std::string> words;
  std::string word;
  // The appended space flushes the final word.
  for (char c : text + " ") {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  std::string excerpt;
  // At most 55 words joined by single spaces; with no newlines left, Wpautop makes one paragraph,
  // or nothing for empty content.
  for (std::size_t i = 0; i < words.size() && i < 55; ++i) excerpt += (i ? " " : "") + words[i];
  if (words.size() > 55) excerpt += " [&hellip;]";
  return Wpautop(excerpt);
}

// Commas become dots, and only the last dot is kept, and only when something follows it. Other
// characters except digits and '-' are dropped. "1.234,50" gives "1234.50" and "12," gives "12".
std::string FormatDecimal(const std::string& number) {
  std::string text = number;
  ReplaceAll(text, ",", ".");
  const std::size_t lastDot = text.rfind('.');
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (i == lastDot && i + 1 < text.size()) out += c;
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '-') out += c;
  }
  return out;
}

namespace {

// The extensions WordPress has a type for (wp_get_mime_types()).
const std::set<std::string>& MimeExtensions() {
  static const std::set<std::string> extensions = [] {
    std::set<std::string> set;
    std::string word;
    const std::string list =
        "jpg jpeg jpe gif png bmp tiff tif webp ico heic asf asx wmv wmx wm avi divx flv mov qt mpeg mpg mpe mp4 m4v "
        "ogv webm mkv 3gp 3gpp 3g2 3gp2 txt asc c cc h srt csv tsv ics rtx css htm html vtt dfxp mp3 m4a m4b aac ra "
        "ram wav ogg oga flac mid midi wma wax mka rtf js pdf swf class tar zip gz gzip rar 7z exe psd xcf doc pot pps "
        "ppt wri xla xls xlt xlw mdb mpp docx docm dotx dotm xlsx xlsm xlsb xltx xltm xlam pptx pptm ppsx ppsm potx "
        "potm ppam sldx sldm onetoc onetoc2 onetmp onepkg oxps xps odt odp ods odg odc odb odf wp wpd key numbers "
        "pages ";
    // A word is stored only at a space, so the list's trailing space is what adds its last entry.
    for (const char c : list) {
      if (c == ' ') {
        set.insert(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return set;
  }();
  return extensions;
}

}  // namespace

// Removes special characters and quote sequences, turns runs of blanks and dashes into one '-',
// and trims '.', '-' and '_'. A bare extension gets a name. Middle parts that look like an
// extension not in the list get '_': "my photo.php.jpg" gives "my-photo.php_.jpg".
std::string SanitizeFileName(const std::string& raw) {
  static const std::string kSpecial = "?[]/\\=<>:;,'\"&$#*()|~`!{}%+";
  static const std::regex dashes(R"([\r\n\t -]+)");
  static const std::regex extensionLike(R"(^[a-zA-Z]{2,5}\d?$)");
  std::string name = RemoveAccents(raw);
  // The two-byte sequence becomes a plain space so the dash pattern below catches it.
  ReplaceAll(name, "\xC2\xA0", " ");
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // kSpecial comes from a C string and holds no NUL, so NUL needs its own test.
    if (kSpecial.find(c) != std::string::npos || c == '\0') continue;
    // The typographic quotes and guillemets go as well.
    if (name.compare(i, 3, "\xE2\x80\x99") == 0 || name.compare(i, 3, "\xE2\x80\x9C") == 0 ||
        name.compare(i, 3, "\xE2\x80\x9D") == 0) {
      // Skip the remaining two bytes of the three-byte sequence.
      i += 2;
      continue;
    }
    if (name.compare(i, 2, "\xC2\xAB") == 0 || name.compare(i, 2, "\xC2\xBB") == 0) {
      // Skip the second byte of the two-byte sequence.
      ++i;
      continue;
    }
    out += c;
  }
  // Trimming makes "-name.txt." into "name.txt".
  out = Trim(std::regex_replace(out, dashes, "-"), ".-_");
  // Only a name with no dot that is itself a known extension, in any case, is prefixed: "PDF"
  // gives "unnamed-file.PDF".
  if (out.find('.') == std::string::npos && MimeExtensions().count(ToLowerAscii(out)) != 0) {
    out = "unnamed-file." + out;
  }
  // Intermediate parts that could pass for an extension the upload does not allow get an "_".
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = out.find('.', start);
    parts.push_back(out.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // With at most one dot there is no middle part to check.
  if (parts.size() <= 2) return out;
  std::string joined = parts.front();
  // The first and last parts are never suffixed. "exe" and "swf" get '_' even though they are in
  // the list: "setup.exe.zip" gives "setup.exe_.zip".
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    joined += "." + parts[i];
    const std::string lower = ToLowerAscii(parts[i]);
    const bool allowed = MimeExtensions().count(lower) != 0 && lower != "swf" && lower != "exe";
    if (std::regex_match(parts[i], extensionLike) && !allowed) joined += "_";
  }
  return joined + "." + parts.back();
}

// "%" with two hex digits becomes that byte; a '%' that is incomplete or not followed by hex stays
// literal. '+' becomes a space only with plusIsBlank, so "a%20b+c" gives "a b+c" or "a b c".
std::string UrlDecode(const std::string& text, bool plusIsBlank) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (text[i] == '+' && plusIsBlank) {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace testshop
