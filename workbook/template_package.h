// Template packages: reading an existing .xlsx as the base of a book (the TEMPLATE
// option), copying its sheets, and writing it back updated on save.
#pragma once

#include "workbook/book_model.h"

#include <string>

// Reads the package at `path` into the book: its entries, sheets, cells and shared
// strings. 0, or -101 (BOKS-03101), -102 (BOKS-03120), -4 (BOKS-00900) or -2.
int bkt_read_template(XLS_BOOK* book, const std::string& path);

// Appends a sheet named `name` that copies the template sheet `source` and makes it
// current. 0, or -801 with BOKS-03002.
int bkt_copy_template_sheet(XLS_BOOK* book, const std::string& source, const std::string& name);

// True when a cell of a template sheet holds a formula.
bool bkt_template_formula(const bkt_cell& cell);

// A template formula cell's content without its cached value.
std::string bkt_template_formula_only(std::string_view content);

// The template cell's attributes (without r and s) and its content.
void bkt_template_cell_parts(const bkt_cell& cell, std::string_view& attributes, std::string_view& content);

// Writes the updated package to `path` (bkt_update_excel2007): 0 or a writer's code.
int bkt_update_excel2007(XLS_BOOK* book, const char* path);
