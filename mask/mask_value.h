// Masking one value in place. Every mask keeps the value's byte length, so the row, the
// LOB chunk and the dump around it keep their sizes; only the value's own bytes change.
// The masked dump writer calls these on each non-NULL value of a ruled column and on
// each data chunk of a ruled LOB column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/records.h"
#include "mask/mask_random.h"
#include "mask/mask_settings.h"

// The column a value belongs to, as far as a mask needs it.
struct mask_target {
    int32_t type;     // COL_* code of the column
    int32_t charset;  // CS_* code of the stored bytes: the table's character set for CHAR,
                      // VARCHAR2 and single-byte CLOBs, the national one for NCHAR and
                      // NVARCHAR2, CS_UTF16 for LOB chunks held in UTF-16
};

// RTN_OK when a rule may be bound to a column of this type. Otherwise RTN_UNSUPPORTED, with
// "ERROR: <type text>型は選択されたマスク方式をサポートしていません。" in `message`.
int mask_check_type(const column& col, char* message, size_t size);

// Masks the n stored bytes of one non-NULL value by the rule. Values a mask does not apply
// to (STEP on a DATE, a NUMBER zero, a DATE shorter than seven bytes) stay as they are.
void mask_value(const mask_settings& ms, const mask_rule& rule, const mask_target& t, uint8_t* bytes,
                size_t n, mask_random* rng);

// One stored piece of a value that the dump interrupts with bytes of its own.
struct mask_piece {
    uint8_t* bytes;
    size_t length;
};

// Masks a value stored in pieces as the one value they make: the pieces are joined in
// `scratch`, masked together and written back into the same pieces.
void mask_value_pieces(const mask_settings& ms, const mask_rule& rule, const mask_target& t,
                       const mask_piece* pieces, size_t count, std::vector<uint8_t>* scratch,
                       mask_random* rng);

// Overwrites one data chunk of a ruled LOB, whatever the rule's method: BLOB bytes become
// mask_blob_byte; UTF-16 CLOB and NCLOB chunks the UTF-16 mask character, taken from its
// first or second byte by the chunk's byte offset in the LOB, so a character split between
// chunks stays whole; CLOBs in any other character set mask_char. Other types stay.
void mask_lob_chunk(const mask_settings& ms, const mask_target& t, uint8_t* bytes, size_t n,
                    uint64_t lob_offset);
