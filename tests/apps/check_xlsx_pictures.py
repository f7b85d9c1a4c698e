#!/usr/bin/python3
"""Checks the thumbnails of one LOB column in a workbook written with THUMBNAIL=SMALL.

Usage: check_xlsx_pictures.py BOOK LOB_FOLDER COLUMN

LOB_FOLDER holds the column's values as quilcli LOB_COLUMN_NAME writes them (N.lob for the
Nth row). Every JPEG or PNG value must have one JPEG thumbnail anchored in its own cell
(row N + 1 under the heading row, column COLUMN, 1-based), at most 55 x 55 points; every other
value must show 【Not Image】; every data row is 40 points high. Prints each mismatch and
exits 1 when there is one."""
import glob
import os
import sys

import openpyxl

failures = []


def main():
    book_path, folder, column = sys.argv[1], sys.argv[2], int(sys.argv[3])
    ws = openpyxl.load_workbook(book_path).worksheets[0]
    anchors = {}
    for img in ws._images:
        key = (img.anchor._from.row + 1, img.anchor._from.col + 1)
        anchors[key] = anchors.get(key, 0) + 1
        if img.format.lower() not in ("jpeg", "jpg"):
            failures.append(f"picture at {key} is {img.format}")
        if max(img.width, img.height) > 110:
            failures.append(f"picture at {key} is {img.width} x {img.height} pixels")
    pictures = 0
    for path in glob.glob(os.path.join(folder, "*.lob")):
        n = int(os.path.basename(path)[:-4])
        with open(path, "rb") as f:
            head = f.read(8)
        cell = (n + 1, column)
        if head.startswith(b"\xff\xd8\xff") or head.startswith(b"\x89PNG"):
            pictures += 1
            if anchors.get(cell) != 1:
                failures.append(f"row {n}: {anchors.get(cell, 0)} pictures in its cell")
        else:
            shown = ws.cell(row=cell[0], column=column).value
            if shown != "【Not Image】" or cell in anchors:
                failures.append(f"row {n}: {shown!r} and {anchors.get(cell, 0)} pictures")
        height = ws.row_dimensions[cell[0]].height
        if height != 40:
            failures.append(f"row {n}: height {height}")
    if pictures == 0 or sum(anchors.values()) != pictures:
        failures.append(f"{sum(anchors.values())} pictures in the sheet for {pictures} picture values")
    for text in failures[:20]:
        print(text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
