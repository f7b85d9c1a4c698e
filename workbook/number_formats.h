// The words of .FORMAT and the number-format records they make.
#pragma once

#include "workbook/book_model.h"

#include <string_view>

constexpr int NUMFMT_GENERAL = 99;
constexpr int NUMFMT_TEXT = 49;   // not a record: the cells become text cells

// Reads a format word (with its decimal count): 0 with kind, decimals and the
// formatCode as written in the XML attribute; -1 for an unknown word.
int bkt_parse_number_format(std::string_view word, bkt_numfmt& format);

// True for the date and time kinds (302..338, 401..406).
bool bkt_is_date_format(int kind);
