#!/usr/bin/python3
"""Checks that a CSV file loaded into a book's first sheet from A1 came in cell for cell.

usage: check_csv_load.py BOOK.xlsx FILE.csv ENCODING
Numbers compare by value, dates against the field's date, everything else as text.
"""
import csv
import datetime
import sys

import openpyxl


def main():
    book, path, encoding = sys.argv[1:4]
    ws = openpyxl.load_workbook(book).worksheets[0]
    failures = []
    with open(path, encoding=encoding, newline="") as fp:
        records = list(csv.reader(fp))
    for r, record in enumerate(records, 1):
        for c, field in enumerate(record, 1):
            value = ws.cell(row=r, column=c).value
            if field == "":
                ok = value is None
            elif isinstance(value, datetime.datetime):
                ok = value == datetime.datetime.strptime(field, "%Y/%m/%d")
            elif isinstance(value, (int, float)):
                ok = float(field.replace(",", "")) == value
            else:
                ok = value == field
            if not ok:
                failures.append(f"row {r} column {c}: field {field!r}, cell {value!r}")
    if ws.max_row != len(records):
        failures.append(f"{ws.max_row} rows for {len(records)} records")
    for f in failures[:20]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
