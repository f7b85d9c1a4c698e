// One value as a field of a delimited-text line. The CSV/TSV writer and the readers'
// direct row formatting (rows/row_text.h) both follow these rules, so that a line comes
// out the same whichever way its row took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/records.h"
#include "core/text_buffer.h"

// Longer texts are cut to this many bytes in the output.
constexpr int32_t CSV_LONGEST_WRITTEN = 98301;

// Whether a column's text may go out in its own bytes: settled for a column's set and
// the output's set.
struct csv_column_bytes {
    bool same = false;         // its ASCII text goes out as it stands
    bool unconverted = false;  // any byte of it goes out as it stands, unless quoting changes it
};
csv_column_bytes csv_column_output(int out_charset, int column_charset);

// Appends a field whose text is not plain (or whose set is not the output's): converted
// to out_charset, line breaks replaced by newline_char, double quotes doubled, between
// double quotes and followed by the delimiter when `delimit`. `measured`: the text is
// the value's own length, 1 to CSV_LONGEST_WRITTEN - 1 bytes, of which `readable`
// bytes on may be read (rows/csv_scan.h).
void csv_put_converted(const option* opt, int charset, std::string_view text, bool measured, size_t readable,
                       bool delimit, text_buffer& out);
