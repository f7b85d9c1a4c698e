// The masking pass's own way through a ruled table's rows: each row is found by its
// length words in the copier's window, the ruled values are masked where they stand and
// every other byte is passed over without being decoded. It takes the plain rows (one
// piece, no LOB or LONG RAW columns) that most tables are made of; the first row it
// cannot take hands the table to the Data Pump reader, which goes on from there.
#pragma once

#include <cstdint>

#include "core/records.h"
#include "mask/mask_pass.h"

// Walks the rows of the current table (bound by mask_pass_table_begin) from `start`, the
// byte after its metadata. *walked true: every row was masked and *table_end is the
// block boundary after the rows' end mark. *walked false: the rows before p->masked_to
// are masked and the reader must take the table (values before p->masked_to are then
// passed over). RTN_OK, or a read or write failure with the message in p->opt->out->message.
int mask_walk_rows(mask_pass* p, const table& tbl, uint64_t start, uint64_t* table_end, bool* walked);
