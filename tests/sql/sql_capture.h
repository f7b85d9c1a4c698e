// Converting a dump into an SQL script with the classic reader, keeping beside the script
// each table's columns and the values its rows decoded to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"

struct captured_value {
    int32_t type;      // VAL_NULL for NULL
    std::string text;  // in the column's character set, as decoded; LOBs: BLOB and LONG RAW bytes, CLOB text in UTF-8
    int year, month, day, hour, minute, second;
    int32_t nanosecond;
};

struct captured_table {
    std::string name;  // as the table record holds it
    std::string name_utf8;
    std::vector<column> columns;
    std::vector<std::string> column_names_utf8;
    std::vector<std::vector<captured_value>> rows;
};

struct sql_settings {
    int dialect;
    int out_charset = CS_UTF8;
    int date_format = 0;
    bool header = true;
    bool ddl = false;  // DDL=Y: the script creates its tables
    bool all = false;  // ALL=Y: every table into one script
    bool lob_inline = false;  // LOB=INLINE: LOB values in the INSERTs
};

struct sql_conversion {
    int rc = RTN_ERROR;
    std::string message;
    std::vector<captured_table> tables;
};

// Converts the table OWNER.NAME of a classic or Data Pump dump (the first table when
// name is empty, every table with settings.all) into the script file. The script is written by the SQL writer as a run
// binds it.
sql_conversion convert_to_sql(const std::string& dump_path, const std::string& owner,
                              const std::string& name, const sql_settings& settings,
                              const std::string& script_path);

struct listed_table {
    std::string owner;
    std::string name;
    uint64_t rows;
};

// The tables of a dump's listing with their row counts.
std::vector<listed_table> list_tables(const std::string& dump_path);
