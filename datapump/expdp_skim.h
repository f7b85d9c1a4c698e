// A Data Pump row found by its length bytes alone, where the bytes at hand hold it whole:
// shared by the reader, which then parses the row where it stands, and by the masking
// pass, which changes a few of its values in place and passes over the rest.
#pragma once

#include <algorithm>
#include <cstddef>

// Row flags whose header is the flag, the row's length in two bytes and the column
// count, with all the row's columns in this one piece.
inline bool expdp_one_piece_flag(int b) { return b == 28 || b == 44 || b == 60; }

// A one-piece row at `start` (up to `end`) of a table of column_ct columns, whose values
// (one-byte lengths, FE and two bytes, FF for NULL) stand exactly as the row buffer would
// hold them. Anything else (other flags, a zero length byte, the end mark, a row crossing
// `end`) is false. On success `*values` and `*length` are the row's value count and the
// length of its values, which start four bytes after `start`; `value(column, offset,
// length)` has been told each non-NULL value, its offset counted from `start`.
template <typename on_value>
inline bool expdp_skim_row(const unsigned char* start, const unsigned char* end, int column_ct, int* values,
                           int* length, on_value value)
{
    if (end - start < 5 || !expdp_one_piece_flag(start[0]) || start[3] == 0) return false;
    const int last = std::min(static_cast<int>(start[3]), column_ct);
    if (last == 0) return false;
    const unsigned char* at = start + 4;
    int col = 0;
    while (col < last) {
        if (at >= end) return false;
        const unsigned b = *at;
        if (b == 0) return false;
        if (b == 0xFF) {
            ++at;
        } else if (b == 0xFE) {
            if (end - at < 3) return false;
            const auto n = static_cast<size_t>((at[1] << 8) | at[2]);
            if (n == 0xFFFF || static_cast<size_t>(end - at - 3) < n) return false;
            value(col, static_cast<size_t>(at + 3 - start), n);
            at += 3 + n;
        } else {
            if (static_cast<size_t>(end - at - 1) < b) return false;
            value(col, static_cast<size_t>(at + 1 - start), static_cast<size_t>(b));
            at += 1 + b;
        }
        ++col;
    }
    *values = col;
    *length = static_cast<int>(at - start - 4);
    return true;
}
