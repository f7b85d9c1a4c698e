// Cell references with computed parts: a column part in ( ) or { } at the start of a
// reference ({$CLMNUM+1}3) and a row part at its end (A{$ROWNUM+1}).
#pragma once

#include "workbook/book_model.h"

#include <string>

// Replaces the bracketed parts of the references in front of an item's keyword by
// column letters and row numbers of the current sheet. 0, or -3 with BOKS-03001,
// BOKS-02302, BOKS-02201, BOKS-02200 or BOKS-02300.
int bkt_expand_references(XLS_BOOK* book, std::string& name);
