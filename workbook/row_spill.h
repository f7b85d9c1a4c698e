// The row spill file of BOKS_write_row: finished rows leave memory for a work file and
// the worksheet writer reads them back in order.
#pragma once

#include "workbook/book_model.h"

#include <string>

// The work folder of the book (made on first use): BOKS_TEMP, else TEMP, else /tmp,
// then the book's file name without folder and extension, numbered when taken.
int bkt_temp_folder(XLS_BOOK* book, std::string& folder);

// Reads the next spilled row of a sheet into `row`: 0, or -102 when the file is short.
int bkt_read_spilled_row(bkt_sheet& sheet, int& row_number, std::vector<bkt_cell>& cells);

// Rewinds the spill file of a sheet for reading (0, or -102).
int bkt_rewind_spill(bkt_sheet& sheet);

// Closes and deletes every spill file and the work folder.
void bkt_close_spill_files(XLS_BOOK* book);
