// What the masking filter is told on its command line: the mask characters in every
// encoding a dump can hold, the fill date and the rules naming the columns to mask.
// Paths, the run's mode, diagnostics and the message live in the shared option record.
#pragma once

#include <cstdint>
#include <vector>

#include "core/codes.h"

constexpr int MASK_RULE_LIMIT = 1000;

// A rule's method.
enum mask_method {
    MASK_FILL = 1,
    MASK_STEP = 2,
    MASK_FIRST = 3,
    MASK_RANDOM = 4,
};

// How a NUMBER column that holds a date written as digits is masked.
enum mask_date_form {
    FORM_NONE = 0,
    FORM_YYYYMMDD = 11,
    FORM_YYYYMM = 12,
    FORM_YYMM = 13,
    FORM_MMDD = 14,
    FORM_YYYY = 15,
    FORM_YY = 16,
    FORM_MM = 17,
    FORM_DD = 18,
};

// `option.out_mode` of the filter.
enum {
    MASK_OUT_RUN = 0,        // write the masked dump
    MASK_OUT_LIST = 3,       // list the maskable columns
    MASK_OUT_RUN_FILE = 10,  // write a run file of random rules for the first table
};

struct mask_rule {
    char table[NAME_SIZE];   // empty: every table of that column name
    char column[NAME_SIZE];  // never empty
    int32_t method;          // mask_method
    int32_t date_form;       // mask_date_form
};

struct mask_settings {
    uint8_t mask_char;           // single-byte characters
    uint8_t mask_mb_sjis[2];     // double-byte Shift-JIS characters
    uint8_t mask_mb_euc[2];      // double-byte EUC-JP characters
    uint8_t mask_mb_utf8[3];     // UTF-8 3-byte characters
    uint8_t mask_kana_utf8[3];   // UTF-8 half-width katakana
    uint8_t mask_mb_utf16[2];    // UTF-16 units beyond U+00FF, big-endian
    uint8_t mask_blob_byte;      // BLOB bytes
    int fill_year;
    int fill_month;
    int fill_day;
    std::vector<mask_rule> rules;  // at most MASK_RULE_LIMIT, in the order given
    // Plain rows of ruled tables are walked by the pass itself; off, the Data Pump reader
    // takes every ruled table (the two must mask alike, which tests compare).
    bool row_walk = true;
};

// UTF-8 2-byte and 4-byte characters, and UTF-16 surrogate pairs, have no slot of their own
// on the command line: they take these fixed characters, which the help names.
constexpr uint8_t MASK_UTF8_2BYTE[2] = {0xC3, 0x97};              // U+00D7 MULTIPLICATION SIGN
constexpr uint8_t MASK_UTF8_4BYTE[4] = {0xF0, 0x9F, 0x9E, 0x84};  // U+1F784 BLACK SLIGHTLY SMALL CIRCLE
constexpr uint8_t MASK_UTF16_PAIR[4] = {0xD8, 0x3D, 0xDF, 0x84};  // the same in UTF-16

// The defaults: "*", "●" in every encoding, 0xFF for BLOBs, today's local date, no rule.
void mask_settings_init(mask_settings* ms);
