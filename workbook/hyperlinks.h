// Hyperlinks of cells and the relationship ids of a sheet's part.
#pragma once

#include "workbook/book_model.h"

// Adds a link to a cell of a sheet (0-based); the cell takes the hyperlink look when it
// has no format of its own. Pictures with links use it too.
int bkt_add_hyperlink(XLS_BOOK* book, int sheet, int row, int column, bkt_link link);

// Relationship ids inside a sheet's part, in the order its relationship part lists
// them: the external hyperlinks (rId1 on), the printer settings, then the tables.
struct bkt_sheet_rel_ids {
    int links = 0;      // relationships taken by hyperlinks
    int printer = 0;    // rId of the printer settings
    int tables = 0;     // rId of the first table
};
bkt_sheet_rel_ids bkt_sheet_rels_of(const bkt_sheet& sheet);

// "<hyperlinks>...</hyperlinks>" of a sheet, or nothing.
std::string bkt_hyperlinks_section(const bkt_sheet& sheet);

// The hyperlink relationships of a sheet's relationship part.
std::string bkt_hyperlink_relationships(const bkt_sheet& sheet);
