// Element handler of the metadata scan: fills the table record from the elements of
// STRMTABLE_T and of each COL_LIST_ITEM.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "datapump/expdp_ddl.h"
#include "datapump/name_charset.h"
#include "datapump/xml_scanner.h"
#include "values/charset_names.h"
#include "values/charset_table.h"
#include "values/text_trim.h"

namespace {

// The values need only be distinct. EL_STRMTABLE_T, EL_COL_LIST and EL_COL_LIST_ITEM also serve as
// the handler's section word, so none of them may equal XML_STATE_START.
enum {
    EL_BASE_COL_TYPE = 1000,
    EL_BASE_INTCOL_NUM = 1001,
    EL_CHARLENGTH = 1010,
    EL_CHARSETFORM = 1012,
    EL_CHARSETID = 1013,
    EL_COL_LIST = 1020,
    EL_COL_LIST_ITEM = 1021,
    EL_COL_NUM = 1022,
    EL_COL_SORTKEY = 1023,
    EL_DBTIMEZONE = 1030,
    EL_ENDIANNESS = 1040,
    EL_FLAGS = 1050,
    EL_FDO = 1060,
    EL_INTCOL_NUM = 1070,
    EL_LENGTH = 1080,
    EL_NCHARSET = 1100,
    EL_NOT_NULL = 1110,
    EL_OBJ_NUM = 1120,
    EL_OWNER_NAME = 1130,
    EL_PRECISION_NUM = 1140,
    EL_PROPERTY2 = 1151,
    EL_ROWSET = 1161,
    EL_SCALE = 1170,
    EL_SEGCOL_NUM = 1181,
    EL_STRMTABLE_T = 1190,
    EL_TYPEMD = 1200,
    EL_TYPE_NUM = 1201,
    EL_VERS_DPAPI = 1210,
    EL_VERS_MAJOR = 1211,
    EL_VERS_MINOR = 1212,
    EL_CHARSET = 10023,
    EL_NAME = 10104,
    EL_PROPERTY = 10126,
    EL_ROW = 10136,
};

struct element_name {
    const char* name;
    int id;
};

// Searched from the front, so the order is free. Reading a further element takes an id above, a
// row here and a case in column_value or table_value.
constexpr element_name ELEMENTS[] = {
    {"BASE_COL_TYPE", EL_BASE_COL_TYPE}, {"BASE_INTCOL_NUM", EL_BASE_INTCOL_NUM},
    {"CHARLENGTH", EL_CHARLENGTH},       {"CHARSET", EL_CHARSET},
    {"CHARSETFORM", EL_CHARSETFORM},     {"CHARSETID", EL_CHARSETID},
    {"COL_LIST", EL_COL_LIST},           {"COL_LIST_ITEM", EL_COL_LIST_ITEM},
    {"COL_NUM", EL_COL_NUM},             {"COL_SORTKEY", EL_COL_SORTKEY},
    {"DBTIMEZONE", EL_DBTIMEZONE},       {"ENDIANNESS", EL_ENDIANNESS},
    {"FLAGS", EL_FLAGS},                 {"FDO", EL_FDO},
    {"INTCOL_NUM", EL_INTCOL_NUM},       {"LENGTH", EL_LENGTH},
    {"NAME", EL_NAME},                   {"NCHARSET", EL_NCHARSET},
    {"NOT_NULL", EL_NOT_NULL},           {"OBJ_NUM", EL_OBJ_NUM},
    {"OWNER_NAME", EL_OWNER_NAME},       {"PRECISION_NUM", EL_PRECISION_NUM},
    {"PROPERTY", EL_PROPERTY},           {"PROPERTY2", EL_PROPERTY2},
    {"ROW", EL_ROW},                     {"ROWSET", EL_ROWSET},
    {"SCALE", EL_SCALE},                 {"SEGCOL_NUM", EL_SEGCOL_NUM},
    {"STRMTABLE_T", EL_STRMTABLE_T},     {"TYPEMD", EL_TYPEMD},
    {"TYPE_NUM", EL_TYPE_NUM},           {"VERS_DPAPI", EL_VERS_DPAPI},
    {"VERS_MAJOR", EL_VERS_MAJOR},       {"VERS_MINOR", EL_VERS_MINOR},
};

// Of these constants only PROPERTY_TABLE_PARTITIONED is tested as a bit; the others are compared
// with the whole value. A column with flags 72 is dropped, one with flags 73 is not.
constexpr int32_t PROPERTY_NATIONAL = 0x800000;
constexpr int32_t PROPERTY_TABLE_PARTITIONED = 0x20;
constexpr int32_t FLAGS_DROPPED = 72;
constexpr int32_t PROPERTIES_DROPPED[] = {12, 552, 65832, 196904};

// Leading decimal digits; 0 when there are none; INT32_MAX when too large.
int32_t integer_of(std::string_view text)
{
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Tested after each digit, so v stays below about 21.5 billion and int64_t cannot overflow
        // however long the digits run: "2147483648" stops here, while "12.5" ends at the point and
        // gives 12.
        if (v > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(v);
}

// Hands the code back, so that a caller can set the message and return in one statement.
int fail(table* tbl, int code, const char* message)
{
    std::snprintf(tbl->message, sizeof tbl->message, "%s", message);
    return code;
}

// The field must hold NAME_LEN + 1 bytes. Trimming comes before measuring, so what it removes does
// not count towards the limit.
int copy_name(table* tbl, char* field, std::string_view text, const char* overflow_message)
{
    std::string name(text);
    qln_trim(name);
    if (name.size() > static_cast<size_t>(NAME_LEN)) {
        // Kept cut to the limit, so the message can name the table.
        std::memcpy(field, name.data(), static_cast<size_t>(NAME_LEN));
        field[NAME_LEN] = '\0';
        return fail(tbl, RTN_OVERFLOW, overflow_message);
    }
    std::memcpy(field, name.data(), name.size());
    field[name.size()] = '\0';
    return RTN_OK;
}

// Works on a copy, because the trim changes its string and the lookup needs a terminator that a
// string_view does not promise.
int charset_of(std::string_view text)
{
    std::string name(text);
    qln_trim(name);
    return qln_charset_code(name.c_str());
}

// The type numbers Oracle gives table columns, read or not: any other number is no type
// at all, and the document holding it was damaged.
bool is_oracle_type_number(int type_num)
{
    switch (type_num) {
    case 1: case 2: case 8: case 9: case 11: case 12: case 21: case 22: case 23: case 24: case 58: case 69:
    case 96: case 100: case 101: case 105: case 106: case 111: case 112: case 113: case 114: case 115:
    case 119: case 121: case 122: case 123: case 127: case 178: case 179: case 180: case 181: case 182:
    case 183: case 208: case 231: case 252:
        return true;
    default:
        return false;
    }
}

// Reads col->property and col->name as they stand, so PROPERTY and NAME must have ended before
// TYPE_NUM does. Type 1 with property 0x800000 already in place becomes COL_NVARCHAR; with
// property 0 it is COL_VARCHAR.
int set_type(table* tbl, column* col, int type_num)
{
    int type = expdp_column_type(type_num, col->property);
    // The two failures differ for the driver: RTN_FORMAT gets the table noted as damaged,
    // RTN_UNSUPPORTED only gets it passed over. Number 178 is a listed type without a mapping and
    // gives the second; 200 is not listed and gives the first.
    if (type == RTN_UNSUPPORTED && !is_oracle_type_number(type_num)) {
        // The name is converted in a copy, so the column keeps its name as it was read.
        char name[NAME_SIZE + 1];
        std::snprintf(name, sizeof name, "%s", col->name);
        expdp_name_to_sjis(tbl->charset, name, sizeof name);
        std::snprintf(tbl->message, sizeof tbl->message,
                      "ERROR: 内部処理エラー(e2c_dump_value() unknown type TYPE_NUM=%d) カラム名: (%s)", type_num, name);
        return RTN_FORMAT;
    }
    if (type == RTN_UNSUPPORTED) {
        char name[NAME_SIZE + 1];
        std::snprintf(name, sizeof name, "%s", col->name);
        expdp_name_to_sjis(tbl->charset, name, sizeof name);
        std::snprintf(tbl->message, sizeof tbl->message,
                      "ERROR: 内部処理エラー(e2c_dump_value() not support type TYPE_NUM=%d) カラム名: (%s)", type_num,
                      name);
        return RTN_UNSUPPORTED;
    }
    col->type = type;
    // An NCLOB is counted here too: it is still COL_CLOB at this point, and set_charset_id changes
    // its type only afterwards.
    if (type == COL_BLOB || type == COL_CLOB) ++tbl->lob_column_ct;
    if (type == COL_LONG_RAW) {
        tbl->is_long_taw = 1;
        ++tbl->lob_column_ct;
    }
    return RTN_OK;
}

// Needs the column's type, so TYPE_NUM must come before CHARSETID: a CLOB is turned into an NCLOB
// only if it is already classed as one. An id the lookup does not know falls back to the table's
// character set.
void set_charset_id(const table* tbl, column* col, int32_t id)
{
    const oracle_charset* cs = qln_charset_by_id(id);
    col->charset_id = cs != nullptr ? cs->code : tbl->charset;
    if (col->charset_id == CS_UTF16 && col->type == COL_CLOB) col->type = COL_NCLOB;
}

// A user-defined type is described by TYPEMD; only a column classed as BLOB may carry it.
int set_user_defined(table* tbl, column* col)
{
    // Types 121, 122 and 123 arrive as COL_BLOB or COL_RAW depending on their property. Type 121
    // with property 128 passes this test; with property 0 it is COL_RAW and the table is refused.
    if (col->type != COL_BLOB) {
        std::snprintf(tbl->message, sizeof tbl->message,
                      "ERROR: 内部処理エラー(e2c_dump_value() TYPEMD type=%d)", col->type);
        return RTN_UNSUPPORTED;
    }
    // The column stays in the table under this type, so the columns behind it keep their
    // positions.
    col->type = COL_NOT_SUPPORT;
    return RTN_OK;
}

// Elements of one COL_LIST_ITEM.
int column_value(table* tbl, int element_id, std::string_view text)
{
    // The open column is the slot just past the counted ones: start_column has prepared it and
    // finish_column has not counted it yet.
    column* col = &tbl->columns[tbl->column_ct];
    switch (element_id) {
    case EL_NAME:
        return copy_name(tbl, col->name, text, "ERROR: 内部処理エラー(e2c_dump_value() XMLSEC_NAME overflow)");
    case EL_PROPERTY: col->property = integer_of(text); break;
    case EL_TYPE_NUM: return set_type(tbl, col, integer_of(text));
    case EL_CHARSETID: set_charset_id(tbl, col, integer_of(text)); break;
    case EL_LENGTH: col->length = integer_of(text); break;
    case EL_PRECISION_NUM: col->precision = integer_of(text); break;
    case EL_SCALE: col->scale = integer_of(text); break;
    // Both elements fill the same field, so the one that ends last in the item wins.
    case EL_COL_SORTKEY:
    case EL_SEGCOL_NUM: col->sort_key = integer_of(text); break;
    case EL_FLAGS: col->flags = integer_of(text); break;
    case EL_NOT_NULL: col->not_null = integer_of(text) != 0 ? 1 : 0; break;
    case EL_TYPEMD: return set_user_defined(tbl, col);
    default: break;
    }
    return RTN_OK;
}

// Elements of STRMTABLE_T outside its column list. (An owner named inside a column's
// type description is not the table's.)
int table_value(table* tbl, int element_id, std::string_view text)
{
    switch (element_id) {
    case EL_OWNER_NAME:
        return copy_name(tbl, tbl->owner, text, "ERROR: 内部処理エラー(e2c_dump_value() OWNER_NAME overflow)");
    case EL_ENDIANNESS: tbl->endianness = integer_of(text); break;
    case EL_NAME:
        return copy_name(tbl, tbl->name, text, "ERROR: 内部処理エラー(e2c_dump_value() XMLSEC_NAME overflow)");
    // Each column copies this value when it opens, so CHARSET has to come before the column list
    // to act as the columns' default.
    case EL_CHARSET: tbl->charset = charset_of(text); break;
    case EL_NCHARSET: tbl->nls_charset = charset_of(text); break;
    case EL_PROPERTY:
        tbl->property = integer_of(text);
        // Other bits do not matter: property 40 (0x28) contains 0x20 and marks the table as
        // partitioned, property 8 does not.
        tbl->is_partitioned = (tbl->property & PROPERTY_TABLE_PARTITIONED) != 0;
        break;
    default: break;
    }
    return RTN_OK;
}

bool is_dropped(const column* col)
{
    if (col->flags == FLAGS_DROPPED) return true;
    for (int32_t p : PROPERTIES_DROPPED) {
        if (col->property == p) return true;
    }
    return false;
}

// A hidden system column: "SYS_NC" somewhere in the name, "$" at its end.
bool is_hidden(const column* col)
{
    // The length test keeps an empty name from indexing before the array. "SYS_NC00005$" is
    // hidden; "PRICE$" and "SYS_NC_A" are not.
    size_t n = std::strlen(col->name);
    return n > 0 && col->name[n - 1] == '$' && std::strstr(col->name, "SYS_NC") != nullptr;
}

int start_column(table* tbl)
{
    // column_ct counts kept columns only, so skipped ones do not use up the limit. Every item
    // still needs a free slot, since whether it is kept is known only at its end.
    if (tbl->column_ct >= MAX_COLUMNS) {
        return fail(tbl, RTN_OVERFLOW, "ERROR: 内部処理エラー(e2c_dump_value() XMLSEC_COL_LIST_ITEM overflow)");
    }
    // Every item starts from a clean slot, so that nothing of a dropped or hidden
    // column that used it before carries over.
    column* col = table_next_column(tbl);
    if (col == nullptr) return RTN_NOMEMORY;
    // A column without CHARSETID holds its text in the table's character set.
    col->charset_id = tbl->charset;
    return RTN_OK;
}

// Decided at the item's end, when name, flags and property have all been read. With three columns
// kept, an item fills columns[3]; if it is hidden the count stays 3 and the next item is read into
// columns[3] again.
void finish_column(table* tbl)
{
    // A dropped or hidden column leaves its slot to the next item.
    const column* col = &tbl->columns[tbl->column_ct];
    if (is_dropped(col) || is_hidden(col)) return;
    ++tbl->column_ct;
}

// The handler's word: the section whose elements are being read (EL_STRMTABLE_T,
// EL_COL_LIST or EL_COL_LIST_ITEM), or none, as when the scan begins.
constexpr int IN_NO_SECTION = XML_STATE_START;

int element_start(table* tbl, int* state, int element_id)
{
    // Elements that open no section leave the state alone, so whatever is nested inside a column
    // item is still handled as part of that item.
    switch (element_id) {
    case EL_STRMTABLE_T:
    case EL_COL_LIST: *state = element_id; break;
    case EL_COL_LIST_ITEM: {
        // The slot must be ready before the state changes, because column_value writes into it
        // without a check of its own.
        int rc = start_column(tbl);
        if (rc != RTN_OK) return rc;
        *state = element_id;
        break;
    }
    default: break;
    }
    return RTN_OK;
}

// Values are taken at the end tag, when the element's text is complete. Closing a section returns
// to none rather than to the enclosing one, so elements of STRMTABLE_T that follow its column list
// are ignored.
int element_end(table* tbl, int* state, int element_id, std::string_view text)
{
    switch (element_id) {
    case EL_STRMTABLE_T:
    case EL_COL_LIST: *state = IN_NO_SECTION; return RTN_OK;
    case EL_COL_LIST_ITEM:
        // Counts a column only while its item is the open section; otherwise an end tag could
        // count a slot that start_column never prepared.
        if (*state == EL_COL_LIST_ITEM) finish_column(tbl);
        *state = IN_NO_SECTION;
        return RTN_OK;
    default: break;
    }
    if (*state == EL_COL_LIST_ITEM) return column_value(tbl, element_id, text);
    if (*state == EL_STRMTABLE_T) return table_value(tbl, element_id, text);
    return RTN_OK;
}

}  // namespace

// The match is exact and case-sensitive. A name outside the table, or any other context value,
// leaves XML_UNKNOWN_ELEMENT, which the handlers pass over.
void expdp_lookup_element(const char* name, int context_value, int* element_id)
{
    *element_id = XML_UNKNOWN_ELEMENT;
    if (context_value != EXPDP_CONTEXT) return;
    for (const auto& e : ELEMENTS) {
        if (std::strcmp(e.name, name) == 0) {
            *element_id = e.id;
            return;
        }
    }
}

// The context must point to the table being filled. The state word belongs to the caller and has
// to survive from one call to the next, as it alone tells a column's NAME from the table's. Events
// other than start and end are accepted without effect.
int e2c_dump_value(void* context, int context_value, int event, int* state, int element_id, const char* text,
                   size_t length)
{
    table* tbl = static_cast<table*>(context);
    if (event == XML_EVENT_START) return element_start(tbl, state, element_id);
    if (event == XML_EVENT_END) return element_end(tbl, state, element_id, std::string_view(text, length));
    return RTN_OK;
}

// Column types and RTN_UNSUPPORTED share one return value, so no COL_ code may equal it. A newly
// supported type needs only a case here, since set_type consults is_oracle_type_number just for
// numbers this function refuses.
int expdp_column_type(int type_num, int32_t property)
{
    switch (type_num) {
    case 1: return property == PROPERTY_NATIONAL ? COL_NVARCHAR : COL_VARCHAR;
    case 2: return COL_NUMBER;
    case 8: return COL_LONG;
    case 11:
    case 69:
    case 208: return COL_ROWID;
    case 12: return COL_DATE;
    case 23:
    case 111:
    // Only the exact value 128 gives a BLOB here; property 0 gives COL_RAW.
    case 121: return property == 128 ? COL_BLOB : COL_RAW;
    case 24:
    case 58: return COL_LONG_RAW;
    case 96: return property == PROPERTY_NATIONAL ? COL_NCHAR : COL_CHAR;
    case 100: return COL_BINARY_FLOAT;
    case 101: return COL_BINARY_DOUBLE;
    case 112: return COL_CLOB;
    case 113: return COL_BLOB;
    case 114: return COL_BFILE;
    case 122:
    // Bit 0x80 is masked out first, so properties 0 and 128 both give a BLOB, while 1 or 129 gives
    // COL_RAW.
    case 123: return (property & ~0x80) == 0 ? COL_BLOB : COL_RAW;
    case 180: return COL_TIMESTAMP;
    case 181: return COL_TIMESTAMP_TZ;
    case 231: return COL_TIMESTAMP_LOCAL_TZ;
    case 182: return COL_INTERVAL_YEAR_MONTH;
    case 183: return COL_INTERVAL_DAY_SECOND;
    default: return RTN_UNSUPPORTED;
    }
}
