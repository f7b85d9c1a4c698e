// Values on their way into the Excel output's cells: from the column's character set to
// the book's UTF-8, tested for what a cell can show, and cut to what a cell can hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct charset_converter;

// Most bytes a cell's text takes (the workbook's XLS_CELL_LEN).
constexpr size_t XLSX_CELL_BYTES = 65534;

// Converts `in` with the column's converter into `out` (UTF-8), cut on a character
// boundary to XLSX_CELL_BYTES. False when the value is no text a cell can show: bytes
// that are no character of the column's set (any byte beyond ASCII of a set that cannot be
// converted), or control characters other than tab, line feed and carriage return.
bool xlsx_cell_text(const charset_converter& cv, std::string_view in, std::string& out);

// True when the text is well-formed UTF-8 without control characters other than tab,
// line feed and carriage return.
bool xlsx_showable_utf8(std::string_view text);

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
void xlsx_cut_utf8(std::string& text, size_t bytes);
