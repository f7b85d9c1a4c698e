// Single-byte sets (Western, Central European, Cyrillic, Greek, Hebrew, Arabic, Thai,
// Vietnamese) to an output set through a 256-entry table per pair, built once from the
// C library's converter: a value costs one table look-up per byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "values/charset_table.h"

struct single_byte_route;

// The route from a single-byte set to CS_SJIS, CS_EUC, CS_UTF8 or CS_UTF16, built on
// first use and kept for the life of the process. Never null; when the C library lacks
// the set, every byte from 0x80 up is undefined.
const single_byte_route& single_byte_route_for(const oracle_charset& cs, int to);

// False when the C library lacks the set.
bool single_byte_route_ok(const single_byte_route& r);

// Appends the converted text; returns the number of characters replaced: bytes the set
// leaves undefined (U+FFFD, or '?' in the Japanese sets) and characters the target lacks
// ('?').
size_t single_byte_convert(const single_byte_route& r, std::string_view in, std::string& out);

// Writes the converted text to `out`, which has room for three bytes a byte of `in` and
// four more, and returns its length; adds to *replaced what single_byte_convert returns.
size_t single_byte_put(const single_byte_route& r, std::string_view in, char* out, size_t* replaced);

// Whether the route gives UTF-8 and bytes below 0x80 come out as themselves: its text
// then holds a byte below 0x80 only where the source holds it.
bool single_byte_route_to_utf8(const single_byte_route& r);
