/*
 * Turns cell names into 0-based positions and back. Two small readers take the column letters and
 * the row digits, each moving a shared position forward, and the cell parser accepts a name only
 * when both succeed and nothing is left over. Ranges are built from two cells, and targets try a
 * cell, a range, rows and columns in that order. Spans come out with the smaller row and column
 * first.
 */
#include "workbook/cell_names.h"

#include <cctype>
#include <cstring>

namespace {

// Reads column letters at `pos`: the 0-based column, or -1 when there are none or too many.
int read_column(std::string_view text, size_t& pos)
{
    if (pos < text.size() && text[pos] == '$') {
        ++pos;
    }
    int column = 0;
    size_t start = pos;
    while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos]))) {
        // Letters count from 1 in base 26, as there is no zero letter: "AB" is 1 * 26 + 2 = 28,
        // which is returned as column 27.
        column = column * 26 + (std::toupper(static_cast<unsigned char>(text[pos])) - 'A' + 1);
        ++pos;
        if (pos - start > 3) {
            return -1;
        }
    }
    if (pos == start || column > BKT_MAX_COLUMNS) {
        return -1;
    }
    return column - 1;
}

// Reads a row number at `pos`: the 0-based row, or -1.
int read_row(std::string_view text, size_t& pos)
{
    if (pos < text.size() && text[pos] == '$') {
        ++pos;
    }
    long row = 0;
    size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        row = row * 10 + (text[pos] - '0');
        ++pos;
        // Tested after each digit, so a long run of digits is refused before the number can
        // overflow.
        if (row > BKT_MAX_ROWS) {
            return -1;
        }
    }
    if (pos == start || row < 1) {
        return -1;
    }
    return static_cast<int>(row - 1);
}

bool only_letters(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '$') {
            return false;
        }
    }
    return true;
}

bool only_digits(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '$') {
            return false;
        }
    }
    return true;
}

}  // namespace

int bkt_parse_cell(std::string_view text, int& row, int& column)
{
    if (text == "**") {
        row = BKT_MAX_ROWS - 1;
        column = BKT_MAX_COLUMNS - 1;
        return 0;
    }
    size_t pos = 0;
    int c = read_column(text, pos);
    if (c < 0) {
        return -1;
    }
    int r;
    // The star stands for the last row, so "A1:C*" reaches from A1 to the bottom of column C.
    if (pos + 1 == text.size() && text[pos] == '*') {
        r = BKT_MAX_ROWS - 1;
        pos = text.size();
    } else {
        r = read_row(text, pos);
    }
    if (r < 0 || pos != text.size()) {
        return -1;
    }
    row = r;
    column = c;
    return 0;
}

int bkt_parse_range(std::string_view text, bkt_range& range)
{
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.size() > 125) {
        return -1;
    }
    // Parsed into a local range, so the caller's stays unchanged when either half fails.
    bkt_range r;
    if (bkt_parse_cell(text.substr(0, colon), r.r1, r.c1) != 0 ||
        bkt_parse_cell(text.substr(colon + 1), r.r2, r.c2) != 0) {
        return -1;
    }
    // Rows and columns are ordered separately, so any two opposite corners will do: "D3:B9"
    // becomes B3 to D9.
    if (r.r1 > r.r2) {
        std::swap(r.r1, r.r2);
    }
    if (r.c1 > r.c2) {
        std::swap(r.c1, r.c2);
    }
    range = r;
    return 0;
}

int bkt_parse_target(std::string_view text, bkt_target& target)
{
    target = bkt_target{};
    bkt_range& r = target.range;
    if (bkt_parse_cell(text, r.r1, r.c1) == 0) {
        r.r2 = r.r1;
        r.c2 = r.c1;
        return 0;
    }
    if (bkt_parse_range(text, r) == 0) {
        // A range over whole columns or rows is formatted as those columns or rows,
        // not cell by cell.
        target.columns = r.r1 == 0 && r.r2 == BKT_MAX_ROWS - 1;
        // A range over the whole sheet meets both tests and is treated as columns, never as both.
        target.rows = !target.columns && r.c1 == 0 && r.c2 == BKT_MAX_COLUMNS - 1;
        return 0;
    }
    size_t colon = text.find(':');
    std::string_view first = text.substr(0, colon);
    // Without a colon the one part serves as both ends, so "5" is the span from row 5 to row 5.
    std::string_view last = colon == std::string_view::npos ? first : text.substr(colon + 1);
    if (only_digits(first) && only_digits(last)) {
        size_t p1 = 0, p2 = 0;
        r.r1 = read_row(first, p1);
        r.r2 = read_row(last, p2);
        if (r.r1 < 0 || r.r2 < 0) {
            return -1;
        }
        if (r.r1 > r.r2) {
            std::swap(r.r1, r.r2);
        }
        r.c1 = 0;
        r.c2 = BKT_MAX_COLUMNS - 1;
        target.rows = true;
        return 0;
    }
    if (only_letters(first) && only_letters(last)) {
        size_t p1 = 0, p2 = 0;
        r.c1 = read_column(first, p1);
        r.c2 = read_column(last, p2);
        if (r.c1 < 0 || r.c2 < 0 || p1 != first.size() || p2 != last.size()) {
            return -1;
        }
        if (r.c1 > r.c2) {
            std::swap(r.c1, r.c2);
        }
        r.r1 = 0;
        r.r2 = BKT_MAX_ROWS - 1;
        target.columns = true;
        return 0;
    }
    return -1;
}

std::string bkt_column_letters(int column)
{
    char letters[4] = {0, 0, 0, 0};
    if (column <= 25) {
        letters[0] = static_cast<char>('A' + column);
    } else if (column <= 701) {
        letters[0] = static_cast<char>('A' + column / 26 - 1);
        letters[1] = static_cast<char>('A' + column % 26);
    } else {
        // Three letters need the 1-based count, with 1 taken off before each division. Column 702
        // gives n = 703, then 27, then 1, and each step yields an A: "AAA".
        int n = column + 1;
        for (int i = 2; i >= 0; --i) {
            letters[i] = static_cast<char>('A' + (n - 1) % 26);
            n = (n - 1) / 26;
        }
    }
    return letters;
}

std::string bkt_cell_text(int row, int column)
{
    return bkt_column_letters(column) + std::to_string(row + 1);
}
