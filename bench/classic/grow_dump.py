#!/usr/bin/env python3
"""grow_dump.py SMALL.dmp TABLE BIG.dmp BYTES: repeats the rows of TABLE in a classic dump
until the output holds at least BYTES bytes. The header, statements and the end of the
dump stay as they are."""
import struct
import sys

CHARSET_DESCRIPTORS = {1, 64, 96, 112, 208}


def rows_region(data, table):
    insert = data.index(b'INSERT INTO "%s"' % table.encode())
    at = data.index(b"\n", insert) + 1
    (count,) = struct.unpack_from("<H", data, at)
    at += 2
    for _ in range(count):
        kind = data[at]
        at += 4 + (4 if kind in CHARSET_DESCRIPTORS else 0)
    while data[at] == 0:
        at += 1
    start = at
    while True:
        (word,) = struct.unpack_from("<H", data, at)
        at += 2
        if word == 0xFFFF:
            return start, at - 2
        if word not in (0, 0xFFFE):
            at += word


def main():
    small, table, big, size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    data = open(small, "rb").read()
    start, end = rows_region(data, table)
    rows = data[start:end]
    block = rows * max(1, (64 << 20) // len(rows))
    with open(big, "wb") as out:
        out.write(data[:start])
        written = start
        while written < size:
            out.write(block)
            written += len(block)
        out.write(data[end:])


if __name__ == "__main__":
    main()
