// Printable column types of Data Pump tables, shown in type rows and listings.
#include <cstdio>

#include "datapump/expdp_ddl.h"

namespace {

// Null means the type has no fixed text, which expdp_type_text reports as unsupported when
// sized_form has none either. COL_NOT_SUPPORT does have a text, so a user-defined type does not
// count as unsupported here.
const char* fixed_text(int type)
{
    switch (type) {
    case COL_LONG: return "LONG";
    case COL_DATE: return "DATE";
    case COL_TIMESTAMP: return "TIMESTAMP";
    case COL_TIMESTAMP_TZ: return "TIMESTAMP WITH TIME ZONE";
    case COL_TIMESTAMP_LOCAL_TZ: return "TIMESTAMP WITH LOCAL TIME ZONE";
    case COL_INTERVAL_YEAR_MONTH: return "INTERVAL YEAR TO MONTH";
    case COL_INTERVAL_DAY_SECOND: return "INTERVAL DAY TO SECOND";
    case COL_BLOB: return "BLOB";
    case COL_CLOB: return "CLOB";
    case COL_NCLOB: return "NCLOB";
    case COL_LONG_RAW: return "LONG RAW";
    case COL_BINARY_FLOAT: return "BINARY_FLOAT";
    case COL_BINARY_DOUBLE: return "BINARY_DOUBLE";
    case COL_BFILE: return "BFILE";
    case COL_XMLTYPE: return "SYS.XMLTYPE";
    case COL_NOT_SUPPORT: return "USER DEFINED TYPE";
    case COL_ROWID: return "ROWID";
    default: return nullptr;
    }
}

void number_text(column* col)
{
    // Precision 0 with scale 0 gives "NUMBER", precision 10 with scale 0 gives "NUMBER(10)", and
    // precision 10 with scale 2 gives "NUMBER(10,2)".
    if (col->scale <= 0 && col->precision == 0) {
        std::snprintf(col->type_text, sizeof col->type_text, "NUMBER");
    } else if (col->scale <= 0) {
        std::snprintf(col->type_text, sizeof col->type_text, "NUMBER(%d)", col->precision);
    } else {
        std::snprintf(col->type_text, sizeof col->type_text, "NUMBER(%d,%d)", col->precision, col->scale);
    }
}

// Texts with the declared length; national types count characters of two bytes.
const char* sized_form(int type, int32_t* length)
{
    switch (type) {
    case COL_CHAR: return "CHAR(%d)";
    case COL_VARCHAR: return "VARCHAR2(%d)";
    case COL_RAW: return "RAW(%d)";
    case COL_NCHAR: *length /= 2; return "NCHAR(%d)";
    case COL_NVARCHAR: *length /= 2; return "NVARCHAR2(%d)";
    default: return nullptr;
    }
}

}  // namespace

// Tries the number form, then the texts with a length, then the fixed ones. The text is filled in
// whatever the result, so a column of unknown type still has something to show.
int expdp_type_text(column* col)
{
    if (col->type == COL_NUMBER) {
        number_text(col);
        return RTN_OK;
    }
    // Halving for national types is done on this copy, so the column keeps its length in bytes: an
    // NVARCHAR column of 40 bytes shows as "NVARCHAR2(20)" while col->length stays 40.
    int32_t length = col->length;
    if (const char* form = sized_form(col->type, &length)) {
        std::snprintf(col->type_text, sizeof col->type_text, form, length);
        return RTN_OK;
    }
    const char* text = fixed_text(col->type);
    std::snprintf(col->type_text, sizeof col->type_text, "%s", text != nullptr ? text : "*** unknown ***");
    return text != nullptr ? RTN_OK : RTN_UNSUPPORTED;
}

// Stops at the first column whose type has no text; the columns after it get none. The message is
// written only when options are given, but the result is the same without them.
int expdp_build_type_texts(const option* opt, table* tbl)
{
    for (int i = 0; i < tbl->column_ct; ++i) {
        if (expdp_type_text(&tbl->columns[i]) == RTN_OK) continue;
        if (opt != nullptr) {
            std::snprintf(opt->out->message, sizeof opt->out->message,
                          "ERROR: 内部処理エラー(e2c_parse_expdp_ddl() [%d] RTN_NOTSUPPORT_TYPE=%d)", i,
                          tbl->columns[i].type);
        }
        // The negated index, unless the driver would take it for success or for a
        // table to skip: every such column must end the run.
        int code = -i;
        // Column 0 would give 0, which is RTN_OK, and so becomes RTN_ERROR. Column 7 gives -7,
        // unless that is one of the codes tested here.
        if (code == RTN_OK || code == RTN_OVERFLOW || code == RTN_UNSUPPORTED) code = RTN_ERROR;
        return code;
    }
    return RTN_OK;
}
