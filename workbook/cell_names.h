// A1-style cell names and ranges, both ways. Positions are 0-based inside the library.
#pragma once

#include "workbook/book_model.h"

#include <string>
#include <string_view>

// Parses one cell ("B3", "$B$3", "**" the last cell, "C*" the whole column): 0, or -1.
int bkt_parse_cell(std::string_view text, int& row, int& column);

// Parses "B3:D9" (at most 125 bytes): 0, or -1 when it is not a range of two cells.
int bkt_parse_range(std::string_view text, bkt_range& range);

// Parses a formatting target: a cell, a range, a row number, column letters, or a
// row or column span ("2:5", "A:C"). Sets `rows` / `columns` for whole rows or columns.
struct bkt_target {
    bkt_range range;
    bool rows = false;
    bool columns = false;
};
int bkt_parse_target(std::string_view text, bkt_target& target);

// Column letters of a 0-based column ("A", "AA", "XFD").
std::string bkt_column_letters(int column);

// Cell name of a 0-based position.
std::string bkt_cell_text(int row, int column);
