// The 256-byte header of a classic export dump.
#pragma once

#include "core/records.h"

constexpr int CLASSIC_HEADER_SIZE = 256;

// Parses the header from its fourth byte on (`h` must hold CLASSIC_HEADER_SIZE bytes;
// bytes beyond what was read count as zero). Fills version, export mode, character
// sets and dump_type of `dp`, and the exporting user into `tbl->owner`.
// Returns RTN_OK or RTN_FORMAT.
int classic_header_parse(const unsigned char* h, dump* dp, table* tbl);

// Character-set code of a 16-bit Oracle character-set id from the header.
int classic_charset_code(int id, bool national);
