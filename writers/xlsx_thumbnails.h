// LOB values in the Excel output: pictures as thumbnails anchored to their cells,
// character LOBs as wrapped text, markers for the rest.
#pragma once

#include <cstddef>

#include "core/records.h"
#include "rows/column_plan.h"

constexpr int XLSX_LOBS_PER_ROW = 10;

// One LOB value of the row as the reader captured it.
struct xlsx_lob {
    const unsigned char* bytes = nullptr;
    size_t length = 0;
    bool captured = false;  // the reader kept the value's bytes
    bool too_long = false;  // the value went on beyond what the capture holds (16 MiB)
    bool is_null = false;
};

// Places the LOB values of the row just written (1-based `row`): the row is made tall
// enough for a thumbnail (whether it holds LOBs or not); the row's BLOB, LONG RAW, CLOB and
// NCLOB values, in column order, take lobs[0], lobs[1] ... (at most XLSX_LOBS_PER_ROW; a
// warning once per run names the limit). Pictures (JPEG, PNG, GIF, BMP, TIFF) become JPEG
// thumbnails at half scale; CLOB and NCLOB text is decoded from its storage (UTF-16 in
// `clob_utf16` databases and for NCLOB, else the column's character set) and wrapped, cut
// to 4000 characters; the rest shows 【NULL】, 【Not Image】, 【Not Text】 or 【Too Long】.
// Returns RTN_OK, RTN_ERROR (message set), 253 without a book, 254 out of memory.
int place_lob_thumbnails(const option* opt, const table_plan& plan, int row, const xlsx_lob* lobs, int lob_count,
                         bool clob_utf16);

// True for the column types whose values place_lob_thumbnails shows.
bool xlsx_is_lob_column(int type);

// True when the CLOBs of a database of this character set are stored as UTF-16: every
// set whose characters may take more than one byte.
bool xlsx_clob_utf16(int charset);
