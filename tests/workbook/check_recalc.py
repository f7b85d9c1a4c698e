#!/usr/bin/python3
"""Compares the values our recalculation stored with LibreOffice's own results.

usage: check_recalc.py COMPUTED.xlsx PLAIN.xlsx WORKDIR
COMPUTED holds formulas with cached values; PLAIN the same formulas without them, so
LibreOffice calculates every one when it converts the first sheet to CSV.
"""
import datetime
import math
import os
import sys

import openpyxl

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_book  # noqa: E402


def same(ours, theirs):
    if isinstance(ours, bool):
        return theirs.upper() == ("TRUE" if ours else "FALSE")
    if isinstance(ours, (int, float)):
        try:
            t = float(theirs)
        except ValueError:
            # LibreOffice gives a date format to sums over date cells; compare the serial day.
            try:
                day = datetime.datetime.strptime(theirs, "%m/%d/%Y")
            except ValueError:
                return False
            t = (day - datetime.datetime(1899, 12, 30)).days
        return math.isclose(ours, t, rel_tol=1e-12, abs_tol=1e-12)
    return str(ours) == theirs


def main():
    computed, plain, workdir = sys.argv[1:4]
    check_book.BOOK = plain
    values = openpyxl.load_workbook(computed, data_only=True).worksheets[0]
    formulas = openpyxl.load_workbook(computed).worksheets[0]
    sheets = check_book.libreoffice_csv(plain, workdir, 1)
    rows = next(iter(sheets.values()), [])
    failures = list(check_book.failures)
    checked = 0
    for row in formulas.iter_rows():
        for cell in row:
            if cell.data_type != "f":
                continue
            ours = values[cell.coordinate].value
            r, c = cell.row - 1, cell.column - 1
            theirs = rows[r][c] if r < len(rows) and c < len(rows[r]) else None
            checked += 1
            if ours is None:
                failures.append(f"{cell.coordinate} {cell.value}: no cached value")
            elif theirs is None or not same(ours, theirs):
                failures.append(f"{cell.coordinate} {cell.value}: ours {ours!r}, LibreOffice {theirs!r}")
    if checked == 0:
        failures.append("no formula cells found")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
