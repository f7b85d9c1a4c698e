// One column's bytes into a value, by the column's type.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "rows/column_decoder.h"
#include "values/binary_float.h"
#include "values/date_text.h"
#include "values/interval_text.h"
#include "values/number_column.h"
#include "values/text_cut.h"
#include "values/timestamp_text.h"
#include "values/value.h"

namespace {

// Limits a value to 2 + 2 * 256 = 514 characters of text, whatever raw_length allows.
constexpr int HEX_BYTES_MAX = 256;

// Bundles the arguments of one e2c_parse_export_column call for the decoders behind the general
// switch. It owns nothing, and `v` is the record's next free slot, not the slot numbered `idx`.
struct column_call {
    const option* opt;
    dump* dp;
    table* tbl;
    int idx;
    const unsigned char* bytes;
    int offset;
    int length;
    record* rec;
    value* v;
    value_site site;
};

int overflow(column_call& c, const char* types)
{
    value_site_message(&c.site,
                       "ERROR: 内部処理エラー(e2c_parse_export_column() %s overflow buffer idx=%d length=%d)",
                       types, c.offset, c.length);
    return RTN_OVERFLOW;
}

// The run modes in which VARCHAR and NUMBER columns always become text. In other modes a decoder
// may return RTN_OK without touching the value, and the column still counts as read.
bool converts(const option* opt)
{
    return opt->run_mode == 41 || opt->run_mode == 42;
}

// Fixed-length text, cut to the declared length.
void put_fixed_text(const column& col, const unsigned char* bytes, int length, value* v)
{
    const size_t n = fixed_text_length(col.charset_id, col.length, bytes, length);
    const std::string_view whole(reinterpret_cast<const char*>(bytes), n);
    // UTF-16 has zero bytes inside ordinary letters, so the text is handed over with its length
    // and never as a zero-terminated string.
    if (col.charset_id == CS_UTF16) {
        value_set_text(v, whole.data(), static_cast<int32_t>(n));
        v->type = VAL_STRING;
    } else if (v->text != nullptr && n < VALUE_TEXT_CAPACITY) {
        // What value_set_string does with a text its present buffer holds (no zero byte
        // within: the text ends at the first).
        std::memcpy(v->text, whole.data(), n);
        // There is room for this byte because the branch requires n to be below the capacity.
        v->text[n] = '\0';
        v->length = static_cast<int32_t>(n);
        v->type = VAL_STRING;
    } else {
        // The column's bytes carry no terminator, so a std::string copy supplies one. This path
        // serves a value without a buffer and text too long for the quick copy.
        value_set_string(v, std::string(whole.substr(0, n)).c_str());
    }
}

int decode_char(column_call& c)
{
    // Shorter values are handled directly in e2c_parse_export_column; longer ones come through the
    // general switch to be reported here.
    if (c.length >= MAX_DECODED_VALUE) {
        return overflow(c, "COL_CHAR/COL_NCHAR");
    }
    put_fixed_text(c.tbl->columns[c.idx], c.bytes, c.length, c.v);
    return RTN_OK;
}

int decode_varchar(column_call& c)
{
    if (c.length >= MAX_DECODED_VALUE) {
        return overflow(c, "COL_VARCHAR/COL_NVARCHAR");
    }
    // In other run modes the value is left as it was and the column is merely passed over.
    if (converts(c.opt)) {
        const int charset = c.tbl->columns[c.idx].charset_id;
        value_set_short_text(c.v, c.bytes, static_cast<int32_t>(column_text_length(charset, c.bytes, c.length)));
    }
    return RTN_OK;
}

int decode_hex(column_call& c)
{
    if (c.length >= MAX_DECODED_VALUE) {
        return overflow(c, "COL_RAW/COL_LONG/COL_ROWID");
    }
    int n = std::min(std::min(c.length, c.opt->raw_length), HEX_BYTES_MAX);
    // A negative raw_length would otherwise give a negative count; as it is, zero or less yields
    // just 0x.
    n = std::max(n, 0);
    std::string text = "0x";
    // Two digits and the terminator. The bytes 0A FF with a raw_length of 1 give 0x0a.
    char hex[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", c.bytes[i]);
        text += hex;
    }
    value_set_text(c.v, text.data(), static_cast<int32_t>(text.size()));
    return RTN_OK;
}

int decode_number(column_call& c)
{
    const option* opt = c.opt;
    // Modes 43 and 44 need numbers as text only for list output. COL_NUMBER in a converting mode
    // has already been handled by the entry function, so this mainly serves COL_FLOAT and the
    // remaining modes.
    bool stores = converts(opt) || ((opt->run_mode == 43 || opt->run_mode == 44) && opt->out_mode == OUT_MODE_LIST);
    if (!stores) {
        return RTN_OK;
    }
    return decode_number_text_value(c.bytes, c.length, &c.site, c.v);
}

// Placeholders carry the column's 1-based position in the table.
void set_placeholder(column_call& c, const char* format)
{
    char text[64];
    // The doubled percent signs in the formats print as single ones: a BLOB at idx 2 becomes
    // %BLOB%_3.
    int n = std::snprintf(text, sizeof text, format, c.idx + 1);
    value_set_text(c.v, text, n);
}

int decode_lob(column_call& c, int type, int* consumed)
{
    *consumed = 0;
    // For a workbook with thumbnails only the column type is recorded in the value; no placeholder
    // text is written.
    if (c.opt->out_method == OUT_METHOD_EXCEL && c.opt->is_thumbnail == FLAG_YES) {
        c.v->type = type;
        return RTN_OK;
    }
    switch (type) {
    case COL_BLOB: set_placeholder(c, "%%BLOB%%_%d"); break;
    case COL_CLOB: set_placeholder(c, "%%CLOB%%_%d"); break;
    case COL_NCLOB: set_placeholder(c, "%%NCLOB%%_%d"); break;
    // Of the types decode_by_type sends here, this leaves COL_LONG_RAW.
    default: set_placeholder(c, "%%LONG RAW%%_%d"); break;
    }
    return RTN_OK;
}


int unknown_type(column_call& c, int type)
{
    value_site_message(&c.site, "ERROR: 内部処理エラー(e2c_parse_export_column() idx=%d unknown type=%d id=%s)",
                       c.idx, type, c.tbl->columns[c.idx].name);
    return RTN_INVALID;
}

// Each case either fills the value or reports through the call's site. `consumed` arrives as -1
// and becomes 0 only for the LOB types, LONG RAW and XMLTYPE; BFILE leaves it at -1.
[[gnu::noinline]] int decode_by_type(column_call& c, int type, int* consumed)
{
    switch (type) {
    case COL_CHAR: case COL_NCHAR: return decode_char(c);
    case COL_VARCHAR: case COL_NVARCHAR: return decode_varchar(c);
    case COL_NUMBER: case COL_FLOAT: return decode_number(c);
    case COL_BINARY_FLOAT: return decode_binary_float_value(c.bytes, c.length, &c.site, c.v);
    case COL_BINARY_DOUBLE: return decode_binary_double_value(c.bytes, c.length, &c.site, c.v);
    case COL_LONG: case COL_RAW: case COL_ROWID: return decode_hex(c);
    case COL_DATE: return decode_date_value(c.bytes, c.length, c.opt, &c.site, c.v);
    case COL_TIMESTAMP: case COL_TIMESTAMP_TZ: case COL_TIMESTAMP_LOCAL_TZ:
        return decode_timestamp_value(c.bytes, c.length, &c.site, c.v);
    case COL_INTERVAL_YEAR_MONTH: return decode_interval_year_month_value(c.bytes, c.length, &c.site, c.v);
    case COL_INTERVAL_DAY_SECOND: return decode_interval_day_second_value(c.bytes, c.length, &c.site, c.v);
    case COL_BLOB: case COL_CLOB: case COL_NCLOB: case COL_LONG_RAW: return decode_lob(c, type, consumed);
    case COL_BFILE:  // directory alias and file name; only the place is shown
        set_placeholder(c, "%%BFILE%%_%d");
        return RTN_OK;
    case COL_XMLTYPE:
        *consumed = 0;
        set_placeholder(c, "%%XMLTYPE%%_%d");
        return RTN_OK;
    case COL_NOT_SUPPORT:
        // Passed as plain text and not as a format, so the percent signs are single; 13 is its
        // length.
        value_set_text(c.v, "%NOT_SUPPORT%", 13);
        return RTN_OK;
    default:
        return unknown_type(c, type);
    }
}

[[gnu::noinline]] int decode_other(const option* opt, dump* dp, table* tbl, int idx, const unsigned char* bytes,
                                   int offset, int length, record* rec, int* consumed)
{
    // Taking the slot's address relies on the caller's check that column_ct is below value_ct.
    column_call c{opt, dp, tbl, idx, bytes, offset, length, rec, &rec->values[rec->column_ct], {}};
    c.site = value_site{rec->column_ct, offset, tbl->message, TABLE_MESSAGE_SIZE};
    return decode_by_type(c, tbl->columns[idx].type, consumed);
}

}  // namespace

int e2c_parse_export_column(const option* opt, dump* dp, table* tbl, int idx, const unsigned char* bytes,
                            int offset, int length, record* rec, int* consumed)
{
    *consumed = -1;
    // Two separate indexes are checked: `idx` selects the column's definition in the table, while
    // rec->column_ct selects the slot that receives the value. Everything after this uses both
    // without further tests.
    if (idx < 0 || idx >= tbl->column_ct || rec->column_ct >= rec->value_ct || length < 0) {
        std::snprintf(tbl->message, TABLE_MESSAGE_SIZE,
                      "ERROR: 内部処理エラー(e2c_parse_export_column() idx=%d column_ct=%d length=%d)", idx,
                      rec->column_ct, length);
        return RTN_INVALID;
    }
    // The most frequent types go straight to their decoder; the others through the
    // general switch with everything a message may need.
    value* v = &rec->values[rec->column_ct];
    const column& col = tbl->columns[idx];
    int rc;
    // An overlong value fails this test and goes to decode_other, whose decoder writes the
    // overflow message.
    if ((col.type == COL_VARCHAR || col.type == COL_NVARCHAR) && length < MAX_DECODED_VALUE) {
        if (converts(opt)) {
            value_set_short_text(v, bytes, static_cast<int32_t>(column_text_length(col.charset_id, bytes, length)));
        }
        rc = RTN_OK;
    } else if ((col.type == COL_CHAR || col.type == COL_NCHAR) && length < MAX_DECODED_VALUE) {
        // Unlike VARCHAR, fixed-length text is stored in every run mode.
        put_fixed_text(col, bytes, length, v);
        rc = RTN_OK;
    } else if (col.type == COL_NUMBER && converts(opt)) {
        // The site tells the decoder which value and offset to name, and where to put the message,
        // if the bytes are malformed.
        const value_site site{rec->column_ct, offset, tbl->message, TABLE_MESSAGE_SIZE};
        rc = decode_number_text_value(bytes, length, &site, v);
    } else if (col.type == COL_DATE) {
        const value_site site{rec->column_ct, offset, tbl->message, TABLE_MESSAGE_SIZE};
        rc = decode_date_value(bytes, length, opt, &site, v);
    } else {
        rc = decode_other(opt, dp, tbl, idx, bytes, offset, length, rec, consumed);
    }
    // The slot is claimed only on success. After an error the count stays, so the next call would
    // write to the same slot.
    if (rc == RTN_OK) {
        ++rec->column_ct;
    }
    return rc;
}
