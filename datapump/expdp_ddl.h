// Metadata of Data Pump dumps: one XML document per table or partition, read from
// 4096-byte blocks and turned into a `table` record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/records.h"

constexpr int EXPDP_BLOCK_SIZE = 4096;
constexpr int EXPDP_MAX_DDL_BLOCKS = 255;       // a metadata document spans at most this many blocks
constexpr size_t EXPDP_TEXT_SIZE = 1048576;     // the metadata text buffer
constexpr int EXPDP_CONTEXT = 100;              // context value of the metadata scan
constexpr int EXPDP_DOCUMENT_START = 10;        // the parse starts at the first '<' from here on

// True when a block starts a metadata document: its bytes 2 to 16 are `<?xml version="`.
bool expdp_is_metadata_block(const char* block, size_t length);

// Reads a whole metadata document into `text` (at least EXPDP_TEXT_SIZE bytes).
// `first_block` is the metadata block already read from offset `*position`; the file
// stands after it. Blocks are copied until "</ROWSET>" appears; the text ends right
// after it and the file and `*position` move to the byte after it. End of file
// before "</ROWSET>" returns 0 with the text ended after the last block. Returns
// RTN_OVERFLOW when a 256th block would be needed, RTN_READ (with a message in
// opt->out->message) on a short block, RTN_SEEK when the file cannot be positioned.
int e2c_read_expdp_ddl(const option* opt, FILE* fp, int64_t* position, const char* first_block, char* text,
                       size_t text_size);

// Fills `tbl` from the metadata document `text`, NUL-terminated after its `length`
// bytes (bytes before offset 10 may be anything). The caller presets
// tbl->charset (the previous table's character set, 0 for the first); everything else
// is reset here. Names are converted from the table's character set to Shift-JIS.
// Returns 0; RTN_NOTFOUND when the text holds no '<' from offset 10 on; RTN_NOMEMORY;
// RTN_INVALID (an end tag with no open element); RTN_OVERFLOW and RTN_UNSUPPORTED with
// their message in tbl->message (the driver skips such a table); or, for a column
// whose type has no type text, a negative code with the message in opt->out->message:
// the negated column index, or RTN_ERROR where that would read as success or as one
// of the two skip codes (index 0, 9 or 16).
int e2c_parse_expdp_ddl(const option* opt, const char* text, size_t length, table* tbl);

// Element lookup and element handler of the metadata scan (see xml_scanner.h).
// The context pointer is the `table` being filled; the column being filled is
// tbl->columns[tbl->column_ct].
void expdp_lookup_element(const char* name, int context_value, int* element_id);
int e2c_dump_value(void* context, int context_value, int event, int* state, int element_id, const char* text,
                   size_t length);

// Column type code for an Oracle TYPE_NUM, given the column's property; RTN_UNSUPPORTED
// for a number outside the supported set.
int expdp_column_type(int type_num, int32_t property);

// Builds the type text of one column; RTN_UNSUPPORTED (text "*** unknown ***") when its
// type has none.
int expdp_type_text(column* col);

// Builds every column's type text; on the first column without one writes the
// message into opt->out->message and returns the code described at e2c_parse_expdp_ddl.
int expdp_build_type_texts(const option* opt, table* tbl);

// Positions of the master-table columns that listings read.
struct expdp_master_columns {
    int32_t base_object_name;
    int32_t base_object_schema;
    int32_t base_object_type;
    int32_t partition_name;
    int32_t subpartition_name;
    int32_t completed_rows;
    int32_t process_order;
};

// True when the table is an export job's master table (all ten job columns, names
// compared without regard to case); then `out` (when given) receives the positions.
bool e2c_is_master_table(const table* tbl, expdp_master_columns* out);
