// Codes and limits shared by every reader, writer and program.
#pragma once

// Character-set codes.
enum {
    CS_UNKNOWN = -1,
    CS_JIS = 0,
    CS_SJIS = 1,
    CS_EUC = 2,
    CS_UTF8 = 3,
    CS_UTF16 = 4,
    CS_OTHER = 10,
    // CS_ORACLE plus an Oracle character-set id names one of the other sets that
    // values/charset_table.h knows (1178 is WE8MSWIN1252).
    CS_ORACLE = 1000,
};

// Column type codes.
enum {
    COL_CHAR = 1,
    COL_NCHAR = 2,
    COL_VARCHAR = 3,
    COL_NVARCHAR = 4,
    COL_NUMBER = 5,
    COL_FLOAT = 6,
    COL_LONG = 7,
    COL_RAW = 8,
    COL_DATE = 10,
    COL_TIMESTAMP = 12,
    COL_TIMESTAMP_TZ = 13,
    COL_TIMESTAMP_LOCAL_TZ = 14,
    COL_INTERVAL_YEAR_MONTH = 15,
    COL_INTERVAL_DAY_SECOND = 16,
    COL_BLOB = 20,
    COL_CLOB = 21,
    COL_NCLOB = 22,
    COL_LONG_RAW = 23,
    COL_BINARY_FLOAT = 24,
    COL_BINARY_DOUBLE = 25,
    COL_BFILE = 30,
    COL_XMLTYPE = 40,
    COL_ROWID = 80,
    COL_NOT_SUPPORT = 90,
};

// Return codes.
enum {
    RTN_OK = 0,
    RTN_ERROR = -1,
    RTN_NOMEMORY = -2,
    RTN_INVALID = -3,
    RTN_FORMAT = -4,
    RTN_OVERFLOW = -9,
    RTN_UNSUPPORTED = -16,
    RTN_OPEN = -101,
    RTN_READ = -102,
    RTN_WRITE = -103,
    RTN_SEEK = -104,
    RTN_NOTFOUND = 1403,
    RTN_MAXROWS = 9998,
    RTN_RESTART_ROW = 9999,
};

// Limits.
constexpr int NAME_LEN = 128;             // schema, table, partition and column names: Oracle's own limit
// A name as shown: Shift-JIS takes two bytes for a Greek or Cyrillic letter a single-byte
// dump stores in one, and a name code page 932 cannot hold is carried as UTF-8 between two
// marks; with the terminator.
constexpr int NAME_SHOWN_LEN = 2 * NAME_LEN + 2;
constexpr int NAME_SIZE = NAME_SHOWN_LEN + 1;
constexpr int MAX_COLUMNS = 1000;
constexpr int MAX_SELECTIONS = 1000;
constexpr int VARCHAR_LEN = 32767;
constexpr int ROW_BUFFER_SIZE = 6144000;
constexpr int MAX_DECODED_VALUE = 98301;  // character, RAW, LONG and ROWID values must be shorter
constexpr int PATH_SIZE = 256;
constexpr int MESSAGE_SIZE = 4004;
constexpr int TABLE_MESSAGE_SIZE = 520;
constexpr int RECORD_VALUES = 1000;

// Yes/no fields of `option` (all but is_debug).
constexpr int FLAG_YES = 0;
constexpr int FLAG_NO = -1;

// `option.run_mode`.
constexpr int RUN_MODE_CONVERT = 41;  // viewer and console converter
constexpr int RUN_MODE_MASK = 43;     // masking filter

// `option.out_mode`.
enum {
    OUT_MODE_TABLE = 0,
    OUT_MODE_FIRST = 1,
    OUT_MODE_ALL = 2,
    OUT_MODE_LIST = 3,
    OUT_MODE_DEFINITIONS = 4,
    OUT_MODE_LOB_FILES = 9,
};

// `option.out_method`.
enum {
    OUT_METHOD_TEXT = 0,
    OUT_METHOD_EXCEL = 1,
    OUT_METHOD_SQL = 2,
    OUT_METHOD_TEXT_PER_TABLE = 10,
};

// `option.sql_dialect`.
enum {
    SQL_ORACLE = 0,
    SQL_POSTGRESQL = 4,
    SQL_MYSQL = 5,
};

// `option.dump_kind`.
enum {
    DUMP_KIND_NONE = -1,
    DUMP_KIND_DATAPUMP = 0,
    DUMP_KIND_COMPRESSED = 1,
    DUMP_KIND_CLASSIC = 10,
    DUMP_KIND_CLASSIC_DIRECT = 11,
};

// `option.select_mode`.
enum {
    SELECT_NONE = 0,
    SELECT_TABLE = 1,
    SELECT_PARTITION = 2,
    SELECT_SUBPARTITION = 3,
};

// Catalogue entry kinds.
enum {
    CAT_TABLE = 0,
    CAT_PARTITIONED = 1,
    CAT_PARTITION = 2,
    CAT_SUBPARTITION = 3,
};
