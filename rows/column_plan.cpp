// Column plans from a reader's table description.
#include "rows/column_plan.h"

#include <cstdio>

#include "values/charset_lob.h"

// Codes with no case here, the character types and intervals among them, count as text, so an
// unknown code is text while plan_decode_step calls it not_supported. LONG is binary, yet LONG RAW
// is lob, matching their hex and placeholder steps.
field_kind plan_field_kind(int type)
{
    switch (type) {
    case COL_NUMBER: case COL_FLOAT: case COL_BINARY_FLOAT: case COL_BINARY_DOUBLE: return field_kind::number;
    case COL_DATE: case COL_TIMESTAMP: case COL_TIMESTAMP_TZ: case COL_TIMESTAMP_LOCAL_TZ:
        return field_kind::datetime;
    case COL_RAW: case COL_LONG: case COL_ROWID: return field_kind::binary;
    case COL_BLOB: case COL_CLOB: case COL_NCLOB: case COL_LONG_RAW: case COL_BFILE: case COL_XMLTYPE:
        return field_kind::lob;
    default: return field_kind::text;
    }
}

// Must agree with plan_field_kind: a code added to one switch alone gets the other's default.
// BFILE and XMLTYPE share the lob kind but take steps of their own.
decode_step plan_decode_step(int type)
{
    switch (type) {
    case COL_CHAR: case COL_NCHAR: return decode_step::fixed_text;
    case COL_VARCHAR: case COL_NVARCHAR: return decode_step::varying_text;
    case COL_LONG: case COL_RAW: case COL_ROWID: return decode_step::hex;
    case COL_NUMBER: case COL_FLOAT: return decode_step::number;
    case COL_BINARY_FLOAT: return decode_step::binary_float;
    case COL_BINARY_DOUBLE: return decode_step::binary_double;
    case COL_DATE: return decode_step::date;
    case COL_TIMESTAMP: case COL_TIMESTAMP_TZ: case COL_TIMESTAMP_LOCAL_TZ: return decode_step::timestamp;
    case COL_INTERVAL_YEAR_MONTH: return decode_step::interval_ym;
    case COL_INTERVAL_DAY_SECOND: return decode_step::interval_ds;
    case COL_BLOB: case COL_CLOB: case COL_NCLOB: case COL_LONG_RAW: return decode_step::lob_placeholder;
    case COL_BFILE: return decode_step::bfile;
    case COL_XMLTYPE: return decode_step::xmltype;
    default: return decode_step::not_supported;
    }
}

// Runs after plan_table, which fills the type, charset and clob_in_ucs2 read here and resets each
// converter to copying; a plan built again needs this call again.
void plan_converters(table_plan& plan, int out_charset)
{
    for (column_plan& c : plan.columns) {
        const bool text = c.type == COL_CHAR || c.type == COL_VARCHAR || c.type == COL_NCHAR ||
                          c.type == COL_NVARCHAR || c.type == COL_CLOB || c.type == COL_NCLOB;
        if (out_charset < 0 || !text) {
            c.converter = charset_converter{};
            continue;
        }
        // The stored form wins over the column's set: a CLOB with charset CS_SJIS and clob_in_ucs2
        // true is converted from UTF-16.
        qln_charset_converter(c.clob_in_ucs2 ? CS_UTF16 : c.charset, out_charset, &c.converter);
    }
}

int plan_table(const dump& dp, const table& tbl, table_plan* plan)
{
    // Checked before the plan is touched, so a refused table leaves it as it was; 0 and
    // MAX_COLUMNS both pass.
    if (tbl.column_ct < 0 || tbl.column_ct > MAX_COLUMNS) {
        return RTN_INVALID;
    }
    plan->owner = tbl.owner;
    plan->name = tbl.name;
    plan->partition.clear();
    plan->dump_kind = dp.dump_type;
    plan->charset = tbl.charset;
    plan->nls_charset = tbl.nls_charset;
    // The Data Pump reader holds names converted to Shift-JIS; the classic one as exported.
    plan->name_charset = dp.dump_type == DUMP_KIND_DATAPUMP ? CS_SJIS : dp.env_charset;
    // Only the address is kept, so tbl must outlive every use of source.
    plan->source = &tbl;
    // In a reused plan resize keeps the old entries, so the loop has to assign every field of
    // column_plan, or a former table's value would remain.
    plan->columns.resize(static_cast<size_t>(tbl.column_ct));
    for (int i = 0; i < tbl.column_ct; ++i) {
        const column& c = tbl.columns[i];
        column_plan& p = plan->columns[static_cast<size_t>(i)];
        p.index = i;
        p.name = c.name;
        p.type = c.type;
        p.type_text = c.type_text;
        p.length = c.length;
        p.precision = c.precision;
        p.scale = c.scale;
        p.charset = c.charset_id;
        // Both readers set not_null 1 for a column whose NOT NULL constraint holds.
        p.nullable = c.not_null != 1;
        p.clob_in_ucs2 = qln_lob_text_charset(dp.dump_type, c.type, c.charset_id) == CS_UTF16;
        p.kind = plan_field_kind(c.type);
        p.step = plan_decode_step(c.type);
        p.converter = charset_converter{};
    }
    return RTN_OK;
}
