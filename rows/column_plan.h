// The typed plan of a table's columns, made once when the table's rows begin: what each
// column holds, how its bytes decode and in which form the writers take its text. Both
// readers build it from their table description; sinks and observers read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "values/charset_converter.h"

// What a decoded field is, for writers that treat kinds differently (SQL literals,
// workbook cell types).
enum class field_kind : uint8_t {
    null_value,  // NULL, or a column the row leaves out
    number,      // NUMBER, FLOAT, BINARY_FLOAT, BINARY_DOUBLE
    datetime,    // DATE and the TIMESTAMP kinds
    text,        // CHAR, VARCHAR2 and their national forms; intervals as text
    binary,      // RAW, LONG, ROWID as hexadecimal text
    lob,         // BLOB, CLOB, NCLOB, LONG RAW, BFILE, XMLTYPE placeholders
};

// How a column's bytes are decoded: one entry per decoder, chosen once per table so
// that the row loop does not branch on the Oracle type again.
enum class decode_step : uint8_t {
    fixed_text,     // CHAR/NCHAR: cut at the terminator and the declared length
    varying_text,   // VARCHAR2/NVARCHAR2: up to the terminator
    hex,            // RAW, LONG, ROWID
    number,         // Oracle NUMBER and FLOAT
    binary_float,
    binary_double,
    date,
    timestamp,      // TIMESTAMP, WITH TIME ZONE, WITH LOCAL TIME ZONE
    interval_ym,
    interval_ds,
    lob_placeholder,  // BLOB/CLOB/NCLOB/LONG RAW: no entry of its own in the row
    bfile,
    xmltype,
    not_supported,
};

struct column_plan {
    int32_t index = 0;        // position in the table's CREATE TABLE order
    std::string name;         // as the dump holds it (the table's character set)
    int32_t type = 0;         // COL_ code
    std::string type_text;    // Oracle type name as the dump gives it ("VARCHAR2", ...)
    int32_t length = 0;       // declared length (bytes or characters)
    int32_t precision = 0;
    int32_t scale = 0;
    int32_t charset = CS_UNKNOWN;  // character set of the stored bytes (CS_ code)
    bool nullable = true;
    bool clob_in_ucs2 = false;  // CLOB or NCLOB stored as UTF-16 (values/charset_lob.h)
    field_kind kind = field_kind::text;
    decode_step step = decode_step::not_supported;
    // Conversion of this column's text (its fields' texts, CLOB text) to the run's output
    // character set, prepared once per table by plan_converters: a sink converts each
    // field with qln_charset_run(converter, ...). Copying for columns that hold no text.
    charset_converter converter{};
};

struct table_plan {
    std::string owner;  // as the dump holds them
    std::string name;
    std::string partition;  // empty for a whole table
    int32_t dump_kind = DUMP_KIND_NONE;  // DUMP_KIND_ code of the reader
    int32_t charset = CS_UNKNOWN;        // the table's character set
    int32_t nls_charset = CS_UNKNOWN;    // its national character set
    int32_t name_charset = CS_UNKNOWN;   // of owner, table and column names as held here
    bool master_table = false;           // a Data Pump job's master table
    std::vector<column_plan> columns;    // CREATE TABLE order
    const table* source = nullptr;       // the reader's description, for writers not yet on plans
};

// The field kind and decode step of a COL_ type code.
field_kind plan_field_kind(int type);
decode_step plan_decode_step(int type);

// Prepares each text column's converter (CHAR, VARCHAR2, their national forms, CLOB and
// NCLOB, whose UTF-16 storage counts) from its character set to out_charset; other
// columns, and a negative out_charset (no conversion), copy.
void plan_converters(table_plan& plan, int out_charset);

// Builds the plan of `tbl` (columns in CREATE TABLE order). RTN_OK, or RTN_INVALID for
// a column count outside 0..MAX_COLUMNS (message in tbl's message).
int plan_table(const dump& dp, const table& tbl, table_plan* plan);
