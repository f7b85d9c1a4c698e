// The byte-level walk over a classic export stream: statements, table data headers and
// rows. Internal to the classic reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/raw_bytes.h"
#include "classic/classic_header.h"
#include "core/records.h"
#include "rows/row_output.h"

// dump.step of the classic walk: what the next byte belongs to. The numbers are the
// ones state dumps print.
enum classic_step : int32_t {
    STEP_HEADER = 0,       // the fixed-size binary header: passed over up to its length
    STEP_HEADER_END = 1,   // the header's text lines, up to the one that ends it
    STEP_STATEMENTS = 2,   // NUL- or line-feed-terminated statements: CONNECT, TABLE, CREATE, INSERT ...
    STEP_DATA_HEADER = 3,  // after a selected table's INSERT INTO: column descriptors, read as a block
    STEP_ROWS = 5,         // the table's rows, read by length words up to the end marker
    STEP_TRIGGER = 6,      // a trigger body: holds NULs and line feeds, ends where a NUL follows a NUL
    STEP_ALTER = 7,        // an ALTER body: a few binary bytes passed over, then as a trigger body
};

// dump.data_step of the classic walk in a table's data. Nothing branches on it; state
// dumps print it, so the numbers stay.
enum classic_data_step : int32_t {
    CLASSIC_DATA_HEADER = 0,  // the data header, and every row after the first (the shared end of a row sets 0)
    CLASSIC_FIRST_ROW = 1,    // the table's first row, from its first length word to its end
};

// dump.data_step in an ALTER body: counts its leading binary bytes from ALTER_SKIP_FROM
// up to ALTER_BODY, where the body's text begins.
constexpr int32_t ALTER_SKIP_FROM = -4;
constexpr int32_t ALTER_BODY = 1;

// How the data header's column descriptor of a type is read; an unknown type is read as
// the latest known one before it.
enum descriptor_handling : int32_t {
    DESC_PLAIN = 0,      // four bytes: type, a second byte and the length
    DESC_CHARSET = 1,    // those four and four more that describe its character set
    DESC_PASS_OVER = 2,  // a type the reader cannot take: the table is passed over
    DESC_UNKNOWN = 3,    // a type not known: warned about, read as the latest known one
};

constexpr int STATEMENT_BUFFER = 1048576;
constexpr int LOB_SCRATCH = 131072;

struct classic_walk {
    option* opt = nullptr;  // the walk resolves a partition selection into it
    catalogue* cat = nullptr;
    dump* dp = nullptr;
    table* tbl = nullptr;
    record* rec = nullptr;
    byte_reader in;
    classic_release release;  // from the header: how its end and the descriptors read

    raw_bytes stmt;  // statement or header line being collected
    int32_t stmt_len = 0;
    raw_bytes row;   // the row being collected
    std::vector<unsigned char> lob;  // latest LOB or LONG chunk

    std::string object_name;        // latest TABLE statement, Shift-JIS
    std::string pending_partition;  // latest partition statement, dump's character set
    std::string pending_owner;      // latest CONNECT user, Shift-JIS
    int32_t partition_ordinal = 0;  // partitions of the current table so far

    bool stop = false;
    bool found = false;
    bool in_table_data = false;   // the file may not end here
    bool refused_selected = false;  // a selected table was passed over
    std::string refused_name;
    bool name_over_limit = false;       // the current table has a name over NAME_LEN, cut to it
    bool closed = false;                // the dump's closing EXIT was read
    bool rows_just_ended = false;       // the rows' end word was the latest thing read
    bool awaiting_data = false;         // the current table's CREATE TABLE came, its INSERT INTO not yet
    bool data_exported = false;         // the dump shows an INSERT INTO: it holds its tables' rows
    std::vector<std::string> damaged;   // tables not read whole, Shift-JIS

    int32_t table_col_ct = 0;
    int32_t table_lob_ct = 0;
    int32_t table_sum = 0;

    unsigned char terminator = 0;   // byte that ended the latest statement
    descriptor_handling last_descriptor = DESC_PLAIN;  // of the latest known descriptor type
    int rows_entry = -1;            // catalogue entry that the current row count belongs to
    std::vector<int> value_limits;  // longest value by data position, -1 for no limit
    // The same for the rows skimmed by their length words: no limit as FEFF (the longest
    // length word), and one more place of 0 past the last (only NULL stands there).
    std::vector<uint16_t> skim_limits;
    bool section_read = false;      // the row's LOB section count was taken
    row_output output;              // the walk's link to the run's sink and hooks
};

// Clears the row state for the next row: the shared part (clear_row_state) and the
// classic data step, back at the data header's.
void walk_clear_row(dump* dp);

// Runs the walk over an open dump. Returns RTN_OK or the failure's code; the message is
// in opt->out->message.
int classic_walk_run(classic_walk& w);

// Statement handling (step 2); returns RTN_OK or a code that ends the walk.
int walk_statement(classic_walk& w);

// Reads the table data header after a matching INSERT INTO (step 3).
int walk_data_header(classic_walk& w);

// Sets up the rows' value limits once the table's data order is known (INSERT INTO).
void walk_prepare_rows(classic_walk& w);

// Reads the rows of a table; `first` is the first byte of its first row (step 5).
int walk_rows(classic_walk& w, int first);

// Passes over the current table: back to statements, selection cleared, and in
// listing runs its catalogue entry removed.
void walk_pass_over(classic_walk& w);

// Passes over the current table whose data cannot be read, with a warning on standard
// error naming the table and, when known, the column (Shift-JIS). The table counts as
// damaged: listings mark it and the run fails at its end.
void walk_refuse_table(classic_walk& w, const std::string& column);

// Notes the current table as not read whole: named at the run's end, marked in listings.
void walk_note_damaged(classic_walk& w);

// Removes the current table's catalogue entry in listing runs.
void walk_drop_entry(classic_walk& w);

// Closes the per-table output file of ALL=Y runs, if one is open.
void walk_close_table_file(classic_walk& w);

// Called when the table's data ends: closes the table for the sink and sets the stop
// flag when the selection is complete. RTN_OK or the sink's code.
int walk_end_of_table(classic_walk& w);

// Stores the current table's row count as the rows of the last catalogue entry.
void walk_store_rows(classic_walk& w);

// Called where the current table's data should have come by now (the next CREATE TABLE,
// the dump's EXIT): a table whose INSERT INTO never came in a dump exported with rows
// lost its data to damage, and is noted as damaged.
void walk_check_data_came(classic_walk& w);
