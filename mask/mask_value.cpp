/*
 * Chooses a masking algorithm by column type and lets it overwrite the value's bytes in place. A
 * value in several pieces is joined into one buffer, sent through the same dispatch and copied
 * back. LOB bytes ignore the rule's method and take fixed mask bytes picked by type and character
 * set.
 */
#include "mask/mask_value.h"

#include <cstdio>
#include <cstring>

#include "mask/mask_algorithms.h"

int mask_check_type(const column& col, char* message, size_t size)
{
    switch (col.type) {
    case COL_CHAR: case COL_NCHAR: case COL_VARCHAR: case COL_NVARCHAR:
    case COL_NUMBER: case COL_FLOAT:
    case COL_DATE: case COL_TIMESTAMP: case COL_TIMESTAMP_TZ: case COL_TIMESTAMP_LOCAL_TZ:
    case COL_BLOB: case COL_CLOB: case COL_NCLOB:
    case COL_LONG_RAW:  // accepted; its data is never masked
        return RTN_OK;
    default:
        std::snprintf(message, size, "ERROR: %s型は選択されたマスク方式をサポートしていません。", col.type_text);
        return RTN_UNSUPPORTED;
    }
}

void mask_value(const mask_settings& ms, const mask_rule& rule, const mask_target& t, uint8_t* bytes,
                size_t n, mask_random* rng)
{
    switch (t.type) {
    case COL_CHAR: case COL_NCHAR:
        // Trailing blanks are padding, not data: masking them would only tell the length.
        mask_text(ms, rule.method, t.charset, bytes, mask_unpadded_length(t.charset, bytes, n), rng);
        break;
    case COL_VARCHAR: case COL_NVARCHAR:
        mask_text(ms, rule.method, t.charset, bytes, n, rng);
        break;
    case COL_NUMBER: case COL_FLOAT:
        if (rule.date_form != FORM_NONE) {
            mask_number_date(ms, rule.method, rule.date_form, bytes, n, rng);
        } else {
            mask_number(rule.method, bytes, n, rng);
        }
        break;
    case COL_DATE: case COL_TIMESTAMP: case COL_TIMESTAMP_TZ: case COL_TIMESTAMP_LOCAL_TZ:
        mask_datetime(ms, rule.method, bytes, n, rng);
        break;
    case COL_BLOB: case COL_CLOB: case COL_NCLOB:
        // Offset 0 treats these bytes as the start of the LOB, so a UTF-16 mask begins with its
        // high byte.
        mask_lob_chunk(ms, t, bytes, n, 0);
        break;
    default:
        break;
    }
}

void mask_value_pieces(const mask_settings& ms, const mask_rule& rule, const mask_target& t,
                       const mask_piece* pieces, size_t count, std::vector<uint8_t>* scratch,
                       mask_random* rng)
{
    // Masking each piece alone would misread a character or number split between two of them.
    // Clearing keeps the vector's capacity for the next value.
    scratch->clear();
    for (size_t i = 0; i < count; ++i) scratch->insert(scratch->end(), pieces[i].bytes, pieces[i].bytes + pieces[i].length);
    mask_value(ms, rule, t, scratch->data(), scratch->size(), rng);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // Lengths are unchanged by masking, so pieces of 3 and 5 bytes are read back from offsets
        // 0 and 3. An empty piece may have a null pointer, which memcpy must not get even for zero
        // bytes.
        if (pieces[i].length > 0) std::memcpy(pieces[i].bytes, scratch->data() + at, pieces[i].length);
        at += pieces[i].length;
    }
}

void mask_lob_chunk(const mask_settings& ms, const mask_target& t, uint8_t* bytes, size_t n,
                    uint64_t lob_offset)
{
    if (t.type == COL_BLOB) {
        std::memset(bytes, ms.mask_blob_byte, n);
    } else if ((t.type == COL_CLOB || t.type == COL_NCLOB) && t.charset == CS_UTF16) {
        // A chunk at offset 5 starts with index 1, the low byte, completing the unit the previous
        // chunk began.
        for (size_t i = 0; i < n; ++i) bytes[i] = ms.mask_mb_utf16[(lob_offset + i) % 2];
    } else if (t.type == COL_CLOB || t.type == COL_NCLOB) {
        std::memset(bytes, ms.mask_char, n);
    }
}
