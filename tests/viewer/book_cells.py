#!/usr/bin/python3
"""Prints every cell of a book, sheet by sheet, so two books can be compared as text.

usage: book_cells.py BOOK.xlsx [MAX_DATA_ROWS HEADING_ROWS]
Each sheet starts with "== <name>"; each row is its cells' values (repr), tab-separated,
trailing empty cells left out. With MAX_DATA_ROWS, rows past HEADING_ROWS + MAX_DATA_ROWS
are left out (the viewer's all-tables choice keeps 100 rows of each table).
"""
import sys
import warnings

import openpyxl

warnings.simplefilter("ignore")
book = openpyxl.load_workbook(sys.argv[1])
limit = int(sys.argv[2]) + int(sys.argv[3]) if len(sys.argv) > 3 else None
for sheet in book.worksheets:
    print("== " + sheet.title)
    for n, row in enumerate(sheet.iter_rows(values_only=True), start=1):
        if limit is not None and n > limit:
            break
        cells = [repr(v) if v is not None else "" for v in row]
        while cells and cells[-1] == "":
            cells.pop()
        print("\t".join(cells))
