// Text functions of WordPress and WooCommerce that decide what the shop
// stores and answers: slugs, sanitised names, entities, paragraphs, decimals.
#pragma once

#include <string>

namespace testshop {

bool IsValidUtf8(const std::string& text);

// remove_accents() with the German locale (ä -> ae, ß -> ss).
std::string RemoveAccents(const std::string& text);

// sanitize_title_with_dashes(); `save` adds the conversions of the save context.
std::string SanitizeTitleWithDashes(const std::string& title, bool save);

// sanitize_title() in the save context: accents removed, then dashes.
std::string SanitizeTitle(const std::string& title);

// sanitize_text_field(): no tags, no line breaks, no percent octets, trimmed.
std::string SanitizeTextField(const std::string& text);

// wp_kses_normalize_entities(): a bare "&" becomes "&amp;".
std::string NormalizeEntities(const std::string& text);

// What the pre_term_name filters make of a category name.
std::string SanitizeTermName(const std::string& name);

// PHP's strip_tags(), for the cases the shop meets.
std::string StripTags(const std::string& text);

// stripslashes().
std::string StripSlashes(const std::string& text);

// wpautop() for plain texts and texts that already hold block tags.
std::string Wpautop(const std::string& text);

// The automatic excerpt of a post: its first 55 words as one paragraph.
std::string AutoExcerpt(const std::string& content);

// wc_format_decimal() with the shop's decimal comma.
std::string FormatDecimal(const std::string& number);

// sanitize_file_name() for upload names.
std::string SanitizeFileName(const std::string& name);

// urldecode() (with "+" as blank) and rawurldecode().
std::string UrlDecode(const std::string& text, bool plusIsBlank);

std::string Trim(const std::string& text, const char* blanks = " \t\n\r\v\f");
std::string ToLowerAscii(std::string text);

}  // namespace testshop
