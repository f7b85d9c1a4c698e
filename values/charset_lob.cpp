/*
 * Derives the encoding of a LOB's stored bytes from its column type and set; for a CLOB, a set
 * missing from the table is returned unchanged.
 */
#include "values/charset_lob.h"

#include "core/codes.h"
#include "values/charset_table.h"

int qln_lob_text_charset(int /*dump_kind*/, int type, int charset)
{
    if (type == COL_NCLOB) return CS_UTF16;
    if (type != COL_CLOB) return CS_UNKNOWN;
    const oracle_charset* cs = qln_charset_by_code(charset);
    return cs != nullptr && cs->max_char_bytes > 1 ? CS_UTF16 : charset;
}
