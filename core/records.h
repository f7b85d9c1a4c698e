// The records every run converts a dump through. Each exists once per program and
// lives for the whole run; readers and writers receive them as arguments.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/codes.h"

struct value;        // one decoded column value (values/value.h)
struct XLS_BOOK;     // workbook handle (Excel output)
struct xlsx_run;     // the Excel output's run (writers/xlsx_writer.h)
struct option;
struct output_sink;
struct dump;
struct table;
struct record;
struct row_hooks;   // the run's sink, progress hook and value observer (rows/row_hooks.h)
struct row_output;  // a walk's link to those hooks (rows/row_output.h)

struct selected_table {
    char owner[NAME_SIZE];
    char name[NAME_SIZE];
};

struct selected_partition {
    char name[NAME_SIZE + 1];  // partition name with a leading "+"
    char table[NAME_SIZE];
    int32_t number;            // -1 when the name is not a number
};

// The run's options: set by option_setup and the keyword parser (or the viewer's
// settings) and only read once the run starts (readers and writers take a const option),
// but for the selection, which a reader narrows to what it finds (a partition's table);
// what a run changes as it goes is in the output sink its `out` points to.
struct option {
    int32_t run_mode;
    int32_t out_mode;
    int32_t dump_kind;
    char dump_file[PATH_SIZE + 1];
    int32_t select_mode;
    selected_table* selected_tables;  // one entry: TABLE= names one table
    int32_t selected_table_ct;
    selected_partition* selected_partitions;  // selected_partition_ct entries, at least one
    int32_t selected_partition_ct;
    int32_t out_method;
    int32_t sql_dialect;
    int32_t out_charset;
    int32_t date_format;
    char date_format_text[PATH_SIZE];
    int32_t is_launch_excel;
    int32_t is_header;
    int32_t is_type_row;
    int32_t is_thumbnail;
    int32_t is_all_unlimited;
    int32_t thumbnail_size;
    int32_t raw_length;
    char lob_column_name[NAME_SIZE];
    char lob_file_directory[PATH_SIZE];
    char lob_file_column_name[NAME_SIZE];
    char lob_file_extension[11];
    char delimiter;
    char newline_char[81];
    int32_t is_bom;  // a UTF-8 byte-order mark opens delimited text in UTF-8 (BOM=Y)
    char record_end[3];
    char out_file[PATH_SIZE + 1];
    int64_t max_rows;
    int32_t is_debug;
    // Threads that decode and format rows (THREADS=n); 0 for the machine's cores.
    int32_t threads;
    bool sql_ddl;     // DDL=Y: CREATE TABLE before each table's INSERTs
    bool lob_inline;  // LOB=INLINE: LOB values as literals in the SQL INSERTs
    // The run's output and what the run changes as it goes; option_setup makes it and
    // option_teardown frees it.
    output_sink* out;
};

// Where a run's rows go and what the run has done so far: the state readers and writers
// change while the options stay as parsed.
struct output_sink {
    FILE* stream;                // the open output; standard output when none is open
    int32_t row_ct;              // rows written to the current output
    char message[MESSAGE_SIZE];  // the run's message for the user (error, warning, summary)
    // The consumer of decoded rows (delimited text, SQL, workbook, Data Pump master
    // table), set by the program before a walk; the row parser calls it for each row.
    int (*row_writer)(const option* opt, dump* dp, table* tbl, record* rec);
    // Called before the run's output is closed, to finish what the row writer began
    // (the SQL script's last COMMIT); null when there is nothing to finish.
    int (*output_end)(const option* opt);
    // Sink, progress hook and value observer of the run; null for none. A sink takes
    // the rows in place of row_writer.
    row_hooks* hooks;
    XLS_BOOK* book;
    xlsx_run* xlsx;            // set by xlsx_run_begin for Excel output
    bool warned_excel;         // warning shown once per walk (Excel writer)
    bool warned_thumbnail;     // warning shown once per walk (thumbnails)
    unsigned char* lob_buffer;  // owned, grows as needed
    int32_t lob_buffer_length;
    int32_t lob_buffer_size;
    int32_t progress_percent;
    void* master_columns;  // Data Pump listing only
    int64_t dump_size;       // measured when the dump is opened (0 when unknown)
    int32_t lob_column_idx;  // the current table's column written to LOB files; -1 for none
};

// The reader state both readers share with the row layer, and state dumps print; each
// reader keeps the rest of its state to itself (classic_walk, pump_stream).
struct dump {
    int32_t dump_type;
    int32_t env_charset;
    int32_t tbl_charset;
    int32_t nls_charset;
    int32_t out_charset;
    int32_t step;
    int32_t data_step;
    int32_t col_ct;
    int32_t lob_col_ct;
    int32_t record_length;
    int32_t lob_length;
    int32_t is_column_num;
    int32_t is_exists_lob;
    int32_t is_last_chunk;
    int32_t is_end_lob;
    int32_t is_end_record;
    int32_t is_find_table;
    row_output* rows;  // the walk's link to the run's hooks, set by the reader
};

struct column {
    int32_t type;
    char name[NAME_SIZE + 1];
    int32_t length;
    int32_t scale;
    int32_t precision;
    int32_t sort_key;  // Data Pump COL_SORTKEY
    int32_t flags;     // Data Pump FLAGS
    int32_t charset_id;
    int32_t property;
    char type_text[NAME_SIZE];
    int32_t not_null;  // Data Pump NOT_NULL
};

struct table {
    int32_t charset;
    int32_t nls_charset;
    int32_t endianness;  // Data Pump ENDIANNESS
    int32_t property;    // Data Pump table property flag
    char owner[NAME_SIZE];
    char name[NAME_SIZE];
    // Sized to the table (table_next_column grows it; MAX_COLUMNS stays the limit) and
    // holding at least column_ct entries, so that a reader clears only what a table uses.
    std::vector<column> columns;
    int32_t column_ct;
    int32_t lob_column_ct;
    int32_t is_long_taw;
    bool is_partitioned;     // its DDL says PARTITION (classic) or its property bit does (Data Pump)
    bool is_subpartitioned;  // its DDL says SUBPARTITION
    uint64_t record_ct;
    char message[TABLE_MESSAGE_SIZE];
    // Classic row data follows the INSERT INTO column list: data_order[j] is the column
    // of the j-th value. 0 in data_order_ct stands for the CREATE TABLE order; otherwise
    // the data holds data_order_ct values, and data_order goes on with the columns the
    // list leaves out, so that it orders every column (column_ct entries then).
    std::vector<int32_t> data_order;
    int32_t data_order_ct;
};

// Clears the table record for the next table; its arrays keep their memory for reuse.
void table_clear(table* tbl);

// The cleared slot of the next column (index column_ct), the arrays grown to hold it; the
// caller counts it in column_ct once it keeps it. Null when the table already has
// MAX_COLUMNS columns or memory runs out.
column* table_next_column(table* tbl);

struct record {
    value* values;  // RECORD_VALUES entries, created by values_create()
    int32_t value_ct;
    int32_t column_ct;
};

struct catalogue_entry {
    int32_t kind;
    char owner[NAME_SIZE];
    char name[NAME_SIZE + 2];  // "+" or " +" in front of partition names
    column* columns;           // owned, sized by catalogue_set_columns
    int32_t column_ct;
    int32_t column_capacity;   // columns the array holds
    uint64_t rows;
    bool damaged;              // its rows could not be read to the end
};

// The tables, partitions and subpartitions of a dump, in dump order. The entries grow
// with the dump: a listing shows every table, however many.
struct catalogue {
    catalogue_entry* entries;  // entry_capacity entries, owned; grown by catalogue_add_entry
    int32_t entry_ct;
    int32_t entry_capacity;
};

// Sets every default of the console converter and allocates the selection lists and the
// output sink (writing to standard output). Returns RTN_NOMEMORY when an allocation fails.
int option_setup(option* opt);
void option_teardown(option* opt);

// Sizes the partition selection to `count` entries (0..MAX_SELECTIONS) and sets the count:
// entries already selected are kept, new ones cleared. RTN_INVALID for a count outside
// the range, RTN_NOMEMORY (the selection as it was) when the list cannot grow.
int option_select_partitions(option* opt, int32_t count);

// Clears the catalogue; teardown frees the entries and their column arrays.
int catalogue_setup(catalogue* cat);
void catalogue_teardown(catalogue* cat);

// Appends an entry, cleared (a column array of an earlier run is kept for reuse), growing
// the array as needed. Null when memory runs out.
catalogue_entry* catalogue_add_entry(catalogue* cat);

// Copies `count` columns into the entry, growing its own array to fit, and sets its
// column_ct. RTN_OK, RTN_INVALID for a count outside 0..MAX_COLUMNS, RTN_NOMEMORY.
int catalogue_set_columns(catalogue_entry* entry, const column* columns, int32_t count);
