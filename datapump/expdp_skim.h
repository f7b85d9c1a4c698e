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
// length)` has been told each non-NULL value, its offset counted from `start` (on failure
// it may have been told values that cross `end`).
//
// The loop runs once a value of every row of a large table on the reader thread:
// offsets, not pointers, and the usual one-byte length in one compare.
template <typename on_value>
inline bool expdp_skim_row(const unsigned char* start, const unsigned char* end, int column_ct, int* values,
                           int* length, on_value value)
{
    const auto room = static_cast<size_t>(end - start);
    if (room < 5 || !expdp_one_piece_flag(start[0]) || start[3] == 0) return false;
    const int last = std::min(static_cast<int>(start[3]), column_ct);
    if (last == 0) return false;
    size_t at = 4;
    int col = 0;
    while (col < last) {
        if (at >= room) return false;
        const unsigned b = start[at];
        if (b - 1 < 0xFD) {  // 1 to FD: the value's length (checked against the room below)
            value(col, at + 1, static_cast<size_t>(b));
            at += 1 + b;
        } else if (b == 0xFF) {
            ++at;
        } else if (b == 0xFE) {
            if (room - at < 3) return false;
            const auto n = static_cast<size_t>((start[at + 1] << 8) | start[at + 2]);
            if (n == 0xFFFF || room - at - 3 < n) return false;
            value(col, at + 3, n);
            at += 3 + n;
        } else {
            return false;  // a zero length byte
        }
        ++col;
    }
    // A value that runs past the room makes the next length byte's place, or this, fail.
    if (at > room) return false;
    *values = col;
    *length = static_cast<int>(at - 4);
    return true;
}
