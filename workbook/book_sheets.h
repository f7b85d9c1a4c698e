// Sheets of a book: lookup by name and appending a new sheet.
#pragma once

#include "workbook/book_model.h"

#include <string>
#include <string_view>

// Index of the sheet of that name, or -1. Readers take names that differ only in
// ASCII case for the same sheet, so they compare that way.
int bkt_find_sheet(const bkt_model& model, std::string_view name);

// Appends a sheet with the defaults and makes it current; -2 when memory runs out.
int bkt_add_sheet(XLS_BOOK* book, const std::string& name);

// A sheet name cut to 31 characters; -1 when it is longer than 93 bytes.
int bkt_sheet_name_cut(std::string& name);

// True when readers accept the name: not empty, none of : \ / ? * [ ], no quote at
// either end.
bool bkt_sheet_name_valid(std::string_view name);

// The next free "Sheet%d" name.
std::string bkt_next_sheet_name(const bkt_model& model);

// The sheet shown first: the first one not hidden. A book needs one visible sheet, so
// when all are hidden the first is shown and written without its hidden state.
int bkt_first_visible_sheet(const bkt_model& model);
bool bkt_sheet_written_hidden(const bkt_model& model, int index);
