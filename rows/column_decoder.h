// One column value of either reader's row buffer into the record's typed value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/records.h"
#include "values/text_cut.h"

// Decodes `length` bytes of column `idx` into the next value of `rec` (at
// rec->column_ct) and advances rec->column_ct. `offset` is the bytes' place in the row
// buffer (for messages). *consumed is -1 when the bytes were used, 0 when not (LOB and
// XMLTYPE placeholders).
int e2c_parse_export_column(const option* opt, dump* dp, table* tbl, int idx, const unsigned char* bytes,
                            int offset, int length, record* rec, int* consumed);

// Text bytes up to the terminator: a zero byte, or in UTF-16 a zero character (every
// ASCII character there holds a zero byte).
inline size_t column_text_length(int charset, const unsigned char* data, int n)
{
    if (charset != CS_UTF16) {
        const void* z = std::memchr(data, 0, static_cast<size_t>(n));
        return z == nullptr ? static_cast<size_t>(n) : static_cast<size_t>(static_cast<const unsigned char*>(z) - data);
    }
    size_t i = 0;
    while (i + 1 < static_cast<size_t>(n) && (data[i] != 0 || data[i + 1] != 0)) i += 2;
    return std::min(i, static_cast<size_t>(n));
}

// Fixed-length text (CHAR, NCHAR) up to its terminator, cut to the declared length.
// The cut counts characters, so that a column declared in characters keeps its
// multibyte text whole; a text of no more bytes than the declared characters holds no
// more characters and is kept without the count.
inline size_t fixed_text_length(int charset, int declared, const unsigned char* data, int n)
{
    const std::string_view whole(reinterpret_cast<const char*>(data), column_text_length(charset, data, n));
    const auto most = static_cast<size_t>(declared);
    return whole.size() <= most ? whole.size() : qln_fit_chars(charset, whole, most);
}
