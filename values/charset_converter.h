// A conversion between two character-set codes, prepared once (for a column, a name, a
// run) and then applied to every value: a function pointer and the tables it reads.
//
// Sources: every code of values/charset_table.h and CS_JIS. Targets: the output sets
// CS_JIS, CS_SJIS, CS_EUC, CS_UTF8 and CS_UTF16. Korean, Chinese and single-byte text
// converts to UTF-8 and UTF-16 exactly and to the Japanese sets where the character
// exists there, else '?'. Between the Japanese and Unicode sets the routes are those of
// qln_convert_charset (through Shift-JIS). Names carried inside Shift-JIS text
// (values/charset_display.h) convert as the characters they hold, also from Shift-JIS to
// itself. Other equal codes, CS_OTHER, CS_UNKNOWN, unknown codes and any other target
// copy the text unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/codes.h"

struct charset_converter;

// Appends the converted text to out; returns the number of characters replaced (bytes
// that are no valid character of the source, characters the target lacks).
using charset_convert_fn = size_t (*)(const charset_converter& cv, std::string_view in, std::string& out);

// The route that copies: equal codes and sets that are not converted.
size_t charset_copy(const charset_converter& cv, std::string_view in, std::string& out);

struct charset_converter {
    int from = CS_UNKNOWN;
    int to = CS_UNKNOWN;
    charset_convert_fn run = charset_copy;
    const void* table = nullptr;  // the route's tables: built once, shared, never freed
};

// Prepares the conversion from `from` to `to`. Returns RTN_OK; RTN_UNSUPPORTED when the
// C library lacks the source set (the converter then keeps ASCII and replaces every other
// character); RTN_INVALID for a null converter.
int qln_charset_converter(int from, int to, charset_converter* cv);

// Values whose conversion had to replace characters since the process started (or the
// last reset): the run's end tells the user how many. Safe from several threads.
void qln_count_replaced_value();
uint64_t qln_replaced_values();
void qln_reset_replaced_values();
// A worker thread formats rows that may never be written (rows behind one that failed):
// its counts go to `counter` (null: to the run's count again) and are added to the run's
// with qln_add_replaced_values once the rows are written.
void qln_hold_replaced_values(uint64_t* counter);
void qln_add_replaced_values(uint64_t n);

// Writes the converted text straight into `out` (room for three bytes a byte of `in` and
// four more) where the route can: a single-byte set to UTF-8 whose ASCII stays as it
// is, so that the text holds a byte below 0x80 only where `in` does. Returns the length
// written and adds the characters replaced to *replaced (nothing counted: the caller
// counts the value once it keeps the text), or -1 for every other route.
long qln_charset_put_utf8(const charset_converter& cv, std::string_view in, char* out, size_t* replaced);

// Converts in, appending to out; returns the number of characters replaced. A value with
// replaced characters is counted.
inline size_t qln_charset_run(const charset_converter& cv, std::string_view in, std::string& out)
{
    const size_t replaced = cv.run(cv, in, out);
    if (replaced != 0) qln_count_replaced_value();
    return replaced;
}
