// Sheet names of the Excel output: one sheet per table, named "OWNER.TABLE" where that
// fits, always legal for a workbook and never shared by two tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Longest sheet name, in characters.
constexpr size_t XLSX_SHEET_CHARS = 31;

// The name a table's sheet asks for (UTF-8 owner and table name): "OWNER.TABLE" when the
// two with the dot take at most 30 characters, else the table name alone. Characters a
// sheet may not hold (: \ / ? * [ ], control characters, and the double quote, which would
// end the name in an option string) become "_", as do apostrophes at either end; the name
// is cut to 31 characters on a character boundary. An empty result is "_".
std::string xlsx_sheet_candidate(std::string_view owner, std::string_view table);

// The candidate itself when no name in `taken` equals it (ASCII letters compared without
// case, as the workbook does), else the candidate cut short enough for "~2", "~3" ... to
// follow within 31 characters, with the first suffix that is free.
std::string xlsx_unique_sheet_name(const std::vector<std::string>& taken, const std::string& candidate);
