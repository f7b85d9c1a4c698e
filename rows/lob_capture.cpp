// The row's LOB values for sinks that take their bytes.
#include "rows/lob_capture.h"

#include <algorithm>

bool row_lobs_begin(row_lobs& lobs, int column)
{
    if (lobs.count >= ROW_LOBS_MAX) {
        return false;
    }
    // The slot may still hold an earlier row's value, so every field is set again; clear() drops
    // the bytes but keeps the vector's memory.
    captured_lob& v = lobs.values[lobs.count++];
    v.column = column;
    v.bytes.clear();
    v.too_long = false;
    v.is_null = false;
    return true;
}

void row_lobs_append(row_lobs& lobs, const unsigned char* bytes, int64_t n)
{
    if (lobs.count == 0 || n <= 0) {
        return;
    }
    captured_lob& v = lobs.values[lobs.count - 1];
    // With 10 bytes of room and n = 25, 10 are kept and too_long is set; once the value is full,
    // take is 0.
    int64_t room = ROW_LOB_BYTES_MAX - static_cast<int64_t>(v.bytes.size());
    int64_t take = std::min(room, n);
    v.bytes.insert(v.bytes.end(), bytes, bytes + take);
    if (take < n) {
        v.too_long = true;
    }
}

void row_lobs_take(row_lobs& lobs, int column, const unsigned char* bytes, int64_t n)
{
    // A full array makes row_lobs_begin fail, which drops the bytes.
    if ((lobs.count == 0 || lobs.values[lobs.count - 1].column != column) && !row_lobs_begin(lobs, column)) {
        return;
    }
    row_lobs_append(lobs, bytes, n);
}

void row_lobs_clear(row_lobs& lobs)
{
    for (int i = 0; i < lobs.count; ++i) {
        lobs.values[i].bytes.clear();
    }
    lobs.count = 0;
}
