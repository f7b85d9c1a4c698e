#!/usr/bin/python3
"""Compares a workbook written by quilcli OUT_FORMAT=XLSX ALL=Y with the UTF-8 CSV files of
the same dump (ALL=Y OUT_CHARSET=UTF8, same HEADER), sheet by sheet and cell by cell.

Usage: check_xlsx_csv.py BOOK CSV_FOLDER WORKDIR [--libreoffice]

Numbers are compared by value, dates and date-times as dates; every other cell must hold
the CSV field exactly, except that a field with control characters or undecodable bytes
shows 【Not Text】.
With --libreoffice the book is also converted by LibreOffice, which must succeed.
Prints every mismatch (at most 20) and exits 1 when there is one."""
import csv
import datetime
import glob
import os
import subprocess
import sys

import openpyxl

failures = []


def fail(text):
    failures.append(text)


def csv_rows(path):
    with open(path, newline="", encoding="utf-8", errors="strict") as f:
        return list(csv.reader(f))


def as_date(text):
    for form in ("%Y/%m/%d %H:%M:%S", "%Y/%m/%d"):
        try:
            return datetime.datetime.strptime(text, form)
        except ValueError:
            pass
    return None


def not_text(field):
    """A field the book shows as 【Not Text】: control characters, or the CSV's "?" and U+FFFD
    for bytes its character set could not decode."""
    return any(ord(c) < 0x20 and c not in "\t\r\n" or c in "\x7f?\ufffd" for c in field)


def same(cell, field):
    if cell is None:
        return field == ""
    if isinstance(cell, bool):
        return False
    if isinstance(cell, (int, float)):
        try:
            want = float(field)
        except ValueError:
            return False
        return abs(cell - want) <= 1e-9 * max(1.0, abs(want))
    if isinstance(cell, datetime.datetime):
        return as_date(field) == cell
    if cell == "【Not Text】":
        return not_text(field)
    return cell == field


def table_file(folder, sheet):
    """The CSV file of a sheet's table, or None when the name does not tell it for sure."""
    if "~" in sheet:
        return None
    table = sheet.split(".", 1)[1] if "." in sheet else sheet
    path = os.path.join(folder, table + ".csv")
    if not os.path.exists(path) or os.path.exists(os.path.join(folder, table + "_2.csv")):
        return None
    return path


def compare(book_path, folder):
    book = openpyxl.load_workbook(book_path, read_only=True)
    seen = set()
    for ws in book.worksheets:
        path = table_file(folder, ws.title)
        if path is None:
            continue
        seen.add(os.path.basename(path))
        want = csv_rows(path)
        got = [list(r) for r in ws.iter_rows(values_only=True)]
        if not want and len(got) <= 2:
            continue  # a table without rows: its sheet holds the heading rows only
        if len(got) != len(want):
            fail(f"{ws.title}: {len(got)} rows, CSV {len(want)}")
        for r, (cells, fields) in enumerate(zip(got, want), start=1):
            width = max(len(fields), len(cells))
            cells = cells + [None] * (width - len(cells))
            fields = fields + [""] * (width - len(fields))
            for c, (cell, field) in enumerate(zip(cells, fields), start=1):
                if not same(cell, field):
                    fail(f"{ws.title} row {r} column {c}: {cell!r} != CSV {field!r}")
    # Every table the CSV conversion wrote rows for has its sheet.
    for path in glob.glob(os.path.join(folder, "*.csv")):
        name = os.path.basename(path)
        if name not in seen and not name[:-4].rsplit("_", 1)[-1].isdigit() and len(csv_rows(path)) > 1:
            if not any(ws.title.endswith(name[:-4]) for ws in book.worksheets):
                fail(f"no sheet for {name}")


def libreoffice(book_path, workdir):
    out = os.path.join(workdir, "lo-out")
    profile = os.path.join(workdir, "lo-profile")
    cmd = ["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
           "--convert-to", "ods", "--outdir", out, book_path]
    for _ in range(3):
        run = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
        files = glob.glob(os.path.join(out, "*"))
        if files or not (run.returncode < 0 or run.returncode >= 128):
            break
    if run.returncode != 0 or not files:
        fail(f"LibreOffice conversion failed: {run.returncode} {run.stdout} {run.stderr}")


def main():
    book_path, folder, workdir = sys.argv[1:4]
    compare(book_path, folder)
    if "--libreoffice" in sys.argv[4:]:
        libreoffice(book_path, workdir)
    for text in failures[:20]:
        print(text)
    if len(failures) > 20:
        print(f"... and {len(failures) - 20} more")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
