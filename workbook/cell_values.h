// What a value text put into a cell becomes: its type, its stored text and its format.
#pragma once

#include "workbook/book_model.h"

#include <string>
#include <string_view>

// Serial day of a date in the 1900 date system, or -1 when it is no date (1900 and later).
int bkt_serial_day(int year, int month, int day);

// The classification of a value text (quotes already removed).
struct bkt_typed {
    unsigned char type = CELL_TEXT;
    int whole = 0;
    std::string text;
};
bkt_typed bkt_classify_value(std::string_view value);

// The cell at a 0-based position of a sheet, growing rows and cells to reach it.
bkt_cell& bkt_touch_cell(bkt_sheet& sheet, int row, int column);

// Stores a UTF-8 value into a cell of the current sheet (named or 0-based position).
int bkt_put_cell(XLS_BOOK* book, const std::string& name, std::string value, XLS_SST_STYLE* rich);
int bkt_store_value(XLS_BOOK* book, int row, int column, std::string value, XLS_SST_STYLE* rich);

// Stores a field loaded from a file as it stands: numbers and dates are recognised, but
// no variable, quote, formula, apostrophe or escape of the property language applies.
int bkt_store_literal(XLS_BOOK* book, int row, int column, std::string value);

// Stores a text as text, whatever it looks like.
int bkt_store_text(XLS_BOOK* book, int row, int column, std::string text);
