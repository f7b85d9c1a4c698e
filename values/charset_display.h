// Names taken from a dump, in the form every reader, writer and message holds them:
// Shift-JIS where code page 932 holds the name exactly, else the name's UTF-8 carried
// inside the Shift-JIS text between the marks of core/console_text.h. Console output and
// the conversion entry turn a carried name back into its characters, so that Hangul,
// Hebrew or Thai names reach UTF-8 output whole; a name typed on a UTF-8 console is
// carried the same way, so the two compare equal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The held form of `name`, stored in `charset`. A name that cannot be carried within
// `limit` bytes, or that is no valid text of its set, keeps its plain Shift-JIS form
// (characters code page 932 lacks as '?').
std::string qln_display_name(int charset, std::string_view name, size_t limit);

// A held name back in `charset` (any set of values/charset_table.h): what the dump would
// store for it. Characters the set lacks become '?'.
std::string qln_stored_name(int charset, std::string_view held);
