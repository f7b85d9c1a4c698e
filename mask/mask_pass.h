// The masking pass over a Data Pump dump. The dump reader walks the dump and tells the
// pass what it finds: each table, each value's place (a value split across row pieces
// has several), each LOB chunk and how far it has consumed the dump. The pass binds the
// rules to the table's columns and masks the ruled values in the copier's window, so the
// masked dump keeps the input's size and layout byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"
#include "mask/mask_copier.h"
#include "mask/mask_random.h"
#include "mask/mask_settings.h"
#include "mask/mask_value.h"
#include "mask/mask_workers.h"

// Bytes of the dump: where they start and how many.
struct mask_span {
    uint64_t offset;
    size_t length;
};

struct mask_pass {
    option* opt = nullptr;
    const mask_settings* ms = nullptr;
    mask_random* rng = nullptr;
    // Made by the row walk when it first needs them. Declared before the copier, whose
    // writer waits on them, so they outlive it.
    std::unique_ptr<mask_workers> workers;
    mask_copier copier;
    std::string table_name;          // the current table, for messages
    std::vector<int> column_rule;    // per column of the current table: rule index, -1 none
    std::vector<mask_target> targets;  // per column: type and character set of its bytes
    std::vector<bool> rule_matched;  // per rule: bound to a column somewhere in the dump
    uint64_t consumed = 0;           // the reader has consumed the dump up to here
    // The current table's rows before this offset are masked already (by the pass's own
    // row walk): the reader, taking the table over, is told them again.
    uint64_t masked_to = 0;
    std::vector<uint8_t> scratch;
    std::vector<mask_piece> pieces;
    // LOB chunks of the row being read: a reader may tell them before the values in
    // front of them, which it knows only when the row ends.
    struct lob_chunk {
        int column;
        mask_span span;
        uint64_t lob_offset;
    };
    std::vector<lob_chunk> chunks;

    mask_pass() = default;
    mask_pass(const mask_pass&) = delete;
    mask_pass& operator=(const mask_pass&) = delete;
    // The workers finish before the copier's windows they write into go away.
    ~mask_pass();
};

// Opens the input opt->dump_file and a temporary file for opt->out_file.
int mask_pass_open(mask_pass* p, option* opt, const mask_settings* ms, mask_random* rng);

// The character set a column's stored bytes are in: the table's set for CHAR and VARCHAR2,
// the national set for NCHAR and NVARCHAR2, UTF-16 for NCLOBs and for CLOBs of a
// Japanese or Unicode database set (a single-byte set stores CLOBs in itself).
int mask_column_charset(const table& tbl, const column& col);

// A table's metadata has been read and its rows follow. Binds the rules (none to the
// job's master table). A rule on a column the masks cannot handle fails the run:
// RTN_UNSUPPORTED with the message naming table, column and type.
int mask_pass_table_begin(mask_pass* p, const table& tbl, bool master);

// The reader passes over a table it cannot read (`reason`: its message). RTN_OK when no
// rule names the table; otherwise the run fails, as its values would stay in the clear.
int mask_pass_table_refused(mask_pass* p, const table& tbl, int rc, const char* reason);

// The stored bytes of one non-NULL value of column `column` of the current table, in
// `count` pieces in dump order.
int mask_pass_value(mask_pass* p, int column, const mask_span* pieces, size_t count);

// One data chunk of a LOB value of column `column`, `lob_offset` bytes into the LOB. It is
// masked once the values in front of it have been told, or when the table ends.
int mask_pass_lob_chunk(mask_pass* p, int column, mask_span chunk, uint64_t lob_offset);

// The reader has consumed `n` more bytes from `offset` on; they follow the bytes
// consumed before without a gap.
int mask_pass_consumed(mask_pass* p, uint64_t offset, uint64_t n);

// The current table's data ends at `offset`: the reader must have consumed exactly that
// far, and everything before it is written.
int mask_pass_table_end(mask_pass* p, uint64_t offset);

// Writes the rest and gives the output its name. *warnings receives one line for each
// rule that matched no column of the dump.
int mask_pass_finish(mask_pass* p, std::string* warnings);
