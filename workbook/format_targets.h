// Applying a formatting change to every cell, row or column of a target.
#pragma once

#include "workbook/book_model.h"

#include <functional>

// Changes a copy of each target cell's format, interns it and stores the new index.
// The change returns 0 or an error code (which ends the walk).
using bkt_xf_change = std::function<int(XLS_BOOK* book, bkt_xf& xf, bool had_format)>;
int bkt_format_target(bkt_item& item, const bkt_xf_change& change);

// Copies the font (fill, border) of a format, lets `edit` change it and interns it.
int bkt_edit_font(XLS_BOOK* book, bkt_xf& xf, const std::function<void(bkt_font&)>& edit);
int bkt_edit_fill(XLS_BOOK* book, bkt_xf& xf, const std::function<void(bkt_fill&)>& edit);
int bkt_edit_border(XLS_BOOK* book, bkt_xf& xf, const std::function<void(bkt_border&)>& edit);

// The place of a drawn object: a cell or a range, not whole rows or columns. 0, or -3
// with BOKS-02300.
int bkt_object_target(bkt_item& item, bkt_range& range);

// The row record of a 0-based row, created when missing.
bkt_row& bkt_touch_row(bkt_sheet& sheet, int row);
