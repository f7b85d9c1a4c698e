// Declared types of classic CREATE TABLE statements.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "classic/ddl_parser.h"
#include "values/charset_lead.h"

namespace {

struct type_prefix {
    const char* prefix;
    int type;
};

// Searched from the top, and the first prefix that fits wins, so LONG RAW has to stand before
// LONG. A prefix also covers longer spellings: VARCHAR takes VARCHAR2(20), and TIMESTAMP takes
// TIMESTAMP(6) WITH TIME ZONE.
const type_prefix PREFIXES[] = {
    {"NUMBER", COL_NUMBER},
    // Oracle keeps INTEGER as NUMBER(38) (exp writes NUMBER(*,0), other tools INTEGER).
    {"INTEGER", COL_NUMBER},
    {"CHAR", COL_CHAR},
    {"NCHAR", COL_NCHAR},
    {"VARCHAR", COL_VARCHAR},
    {"NVARCHAR", COL_NVARCHAR},
    {"DATE", COL_DATE},
    {"TIMESTAMP", COL_TIMESTAMP},
    {"BLOB", COL_BLOB},
    {"CLOB", COL_CLOB},
    {"NCLOB", COL_NCLOB},
    {"LONG RAW", COL_LONG_RAW},
    {"RAW", COL_RAW},
    {"LONG", COL_LONG},
    {"FLOAT", COL_FLOAT},
    // exp writes the precisions right after the field: INTERVAL DAY(2) TO SECOND(6).
    {"INTERVAL DAY", COL_INTERVAL_DAY_SECOND},
    {"INTERVAL YEAR", COL_INTERVAL_YEAR_MONTH},
    {"ROWID", COL_ROWID},
    {"BFILE", COL_BFILE},
    // Classic exports carry these since Oracle 10g; taken for unsupported types they
    // would be read as LOB columns and shift every later value of the row.
    {"BINARY_FLOAT", COL_BINARY_FLOAT},
    {"BINARY_DOUBLE", COL_BINARY_DOUBLE},
};

// Changes only single-byte characters, since the second byte of a Shift-JIS character may have the
// code of a small letter. The length stays the same, so an offset into the result also fits the
// original text.
std::string upper_ascii(int charset, std::string_view text)
{
    std::string out(text);
    size_t i = 0;
    while (i < out.size()) {
        size_t n = qln_char_size(charset, out, i);
        if (n == 1 && out[i] >= 'a' && out[i] <= 'z') {
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        }
        i += n;
    }
    return out;
}

// Numbers in parentheses after the type name: "(20 BYTE)", "(10,2)", "(*,2)".
void read_numbers(std::string_view decl, size_t from, int* first, int* second)
{
    size_t p = from;
    // Skips what is left of the type name, such as the 2 of VARCHAR2. A space stops the search, so
    // the parentheses of a later clause, as in "NUMBER DEFAULT (5)", are not read as a length.
    while (p < decl.size() && decl[p] != '(' && decl[p] != ' ') {
        ++p;
    }
    if (p >= decl.size() || decl[p] != '(') {
        return;
    }
    std::string part;
    bool have_first = false;
    // For "(10,2)" the comma stores 10 and the closing parenthesis stores 2. For "(20 BYTE)" atoi
    // stops at the space and gives 20. If the text ends before the closing parenthesis, the number
    // being collected is dropped.
    for (++p; p < decl.size(); ++p) {
        char c = decl[p];
        if (c == ',' && !have_first) {
            *first = std::atoi(part.c_str());
            have_first = true;
            part.clear();
        } else if (c == ')') {
            if (have_first && *first != 0) {
                *second = std::atoi(part.c_str());
            } else {
                *first = std::atoi(part.c_str());
            }
            return;
        } else {
            part.push_back(c);
        }
    }
}

// Both numbers are passed whatever the format, because snprintf ignores arguments that the format
// does not use. Text too long for the field is cut.
void set_text(column* col, const char* format, int n, int s)
{
    std::snprintf(col->type_text, sizeof col->type_text, format, n, s);
}

}  // namespace

int ddl_type_parse(int charset, std::string_view declaration, int* first, int* second)
{
    *first = 0;
    *second = 0;
    std::string upper = upper_ascii(charset, declaration);
    for (const type_prefix& t : PREFIXES) {
        std::string_view prefix(t.prefix);
        std::string_view subject = t.type == COL_DATE ? declaration : std::string_view(upper);
        if (subject.substr(0, prefix.size()) == prefix) {
            read_numbers(declaration, prefix.size(), first, second);
            // INTEGER carries no number of its own, so the 38 set here makes ddl_fill_column write
            // NUMBER(38).
            if (prefix == "INTEGER") *first = 38;
            return t.type;
        }
    }
    // ddl_counts_as_lob is true for this code, so a column of an unknown type is expected in the
    // LOB section of the row.
    return COL_NOT_SUPPORT;
}

bool ddl_counts_as_lob(int type)
{
    // A type that is added to PREFIXES and stored inline in the row must be listed here too.
    // Otherwise it falls to the default, raises lob_column_ct and is looked for among the LOBs.
    switch (type) {
    case COL_CHAR:
    case COL_NCHAR:
    case COL_VARCHAR:
    case COL_NVARCHAR:
    case COL_NUMBER:
    case COL_FLOAT:
    case COL_LONG:
    case COL_RAW:
    case COL_DATE:
    case COL_TIMESTAMP:
    case COL_INTERVAL_YEAR_MONTH:
    case COL_INTERVAL_DAY_SECOND:
    case COL_LONG_RAW:
    case COL_ROWID:
    case COL_BINARY_FLOAT:
    case COL_BINARY_DOUBLE:
        return false;
    default:
        return true;
    }
}

// Call it once per column, as each call may raise the table's LOB count. The scale is set only for
// NUMBER and the character set only for the national types; for other columns both fields keep
// what they held before.
void ddl_fill_column(std::string_view declaration, const dump* dp, table* tbl, column* col)
{
    int n = 0;
    int s = 0;
    col->type = ddl_type_parse(dp->env_charset, declaration, &n, &s);
    col->length = 0;
    col->precision = 0;
    col->type_text[0] = '\0';
    switch (col->type) {
    case COL_CHAR: col->length = n; set_text(col, "CHAR(%d)", n, 0); break;
    case COL_NCHAR: col->length = n; set_text(col, "NCHAR(%d)", n, 0); break;
    case COL_VARCHAR: col->length = n; set_text(col, "VARCHAR2(%d)", n, 0); break;
    case COL_NVARCHAR: col->length = n; set_text(col, "NVARCHAR2(%d)", n, 0); break;
    case COL_NUMBER:
        col->length = n;
        col->precision = n;
        col->scale = s;
        // NUMBER(10,2) gives length and precision 10, scale 2 and the same text back; NUMBER(5)
        // has no scale to write, and a bare NUMBER arrives with n at 0.
        if (s > 0) {
            set_text(col, "NUMBER(%d,%d)", n, s);
        } else if (n != 0) {
            set_text(col, "NUMBER(%d)", n, 0);
        } else {
            set_text(col, "NUMBER", 0, 0);
        }
        break;
    case COL_FLOAT: col->length = n; set_text(col, "FLOAT(%d)", n, 0); break;
    case COL_LONG: set_text(col, "LONG", 0, 0); break;
    case COL_RAW: col->length = n; set_text(col, "RAW(%d)", n, 0); break;
    case COL_DATE: set_text(col, "DATE", 0, 0); break;
    // The digits of the fraction go into the length, while the text leaves them out: TIMESTAMP(6)
    // gives length 6 and "TIMESTAMP".
    case COL_TIMESTAMP: col->length = n; set_text(col, "TIMESTAMP", 0, 0); break;
    case COL_INTERVAL_YEAR_MONTH: set_text(col, "INTERVAL YEAR MONTH", 0, 0); break;
    case COL_INTERVAL_DAY_SECOND: set_text(col, "INTERVAL DAY SECOND", 0, 0); break;
    case COL_BLOB: set_text(col, "BLOB", 0, 0); break;
    case COL_CLOB: set_text(col, "CLOB", 0, 0); break;
    case COL_NCLOB: set_text(col, "NCLOB", 0, 0); break;
    // LONG RAW is not part of lob_column_ct; e2c_end_of_lob uses this flag to expect one value
    // more.
    case COL_LONG_RAW: set_text(col, "LONG RAW", 0, 0); tbl->is_long_taw = 1; break;
    case COL_BFILE: set_text(col, "BFILE", 0, 0); break;
    case COL_ROWID: set_text(col, "ROWID", 0, 0); break;
    case COL_BINARY_FLOAT: set_text(col, "BINARY_FLOAT", 0, 0); break;
    case COL_BINARY_DOUBLE: set_text(col, "BINARY_DOUBLE", 0, 0); break;
    default: break;
    }
    if (ddl_counts_as_lob(col->type)) {
        ++tbl->lob_column_ct;
    }
    // National character types are stored in the dump's national character set, not in the one
    // used for the other text columns.
    if (col->type == COL_NCHAR || col->type == COL_NVARCHAR || col->type == COL_NCLOB) {
        col->charset_id = dp->nls_charset;
    }
}
