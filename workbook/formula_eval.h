// Recalculation before a save: every formula cell gets its value, so readers that do
// not calculate show results.
#pragma once

#include "workbook/book_model.h"

// Evaluates every formula cell of every sheet when BOOK.RECALC is on and rows are not
// spilled. 0 (also when a function or operator outside the evaluator's set switched
// recalculation off), -1 with the message of a cycle or a wrong argument count, or -9.
int bkt_recalc_book(XLS_BOOK* book);

// The cached value kept for a formula cell: the text written in <v> and the cell
// element's type attribute ("" for numbers, " t=\"b\"", " t=\"e\"").
const bkt_cached* bkt_cached_value(const bkt_sheet& sheet, int row, int column);
