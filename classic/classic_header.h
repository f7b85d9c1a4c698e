// The 256-byte header of a classic export dump.
#pragma once

#include <cstdint>

#include "core/records.h"

constexpr int CLASSIC_HEADER_SIZE = 256;

// The export's mode (the header's third line): which METRIC line ends the header (an
// INTERPRETED line ends it in every mode).
enum classic_export_mode : int32_t {
    EXPORT_MODE_UNKNOWN = -1,  // the header names none: no METRIC line ends it
    EXPORT_TABLES = 0,         // RTABLES: METRICST
    EXPORT_USERS = 1,          // RUSERS: METRICSU or METRICEU
    EXPORT_ENTIRE = 2,         // RENTIRE: METRICEE
};

// What the classic reader keeps of the header for itself: the header's end and the
// column descriptors depend on exp's release and mode; nothing past the reader reads them.
struct classic_release {
    int32_t version = 0;  // exp's release, from the "EXPORT:Vnn" line
    classic_export_mode export_mode = EXPORT_MODE_UNKNOWN;
};

// Parses the header from its fourth byte on (`h` must hold CLASSIC_HEADER_SIZE bytes;
// bytes beyond what was read count as zero). Fills the character sets and dump_type of
// `dp`, the release and mode into `rel`, and the exporting user into `tbl->owner`.
// Returns RTN_OK or RTN_FORMAT.
int classic_header_parse(const unsigned char* h, dump* dp, table* tbl, classic_release* rel);

// Character-set code of a 16-bit Oracle character-set id from the header.
int classic_charset_code(int id, bool national);
