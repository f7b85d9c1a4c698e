#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz harnesses from the real dumps.

usage: fuzz_seeds.py CORPUS_DIR SAMPLES_DIR OUT_DIR

OUT_DIR/dump_walk gets every dump (a large one only by its first bytes) and slices of
it: a Data Pump dump's first block with each metadata document and the blocks after it, a
classic dump's statements before the first table with each table's own part. Each input
starts with the byte that chooses the run (see tests/fuzz/dump_walk_fuzz.cpp).
OUT_DIR/xml_scan gets every metadata document. The other harnesses start from their
regress inputs alone.
"""
import os
import re
import sys

BLOCK = 4096
SLICE = 64 * 1024
SECTIONS = 8  # slices per dump at most, spread over it


def spread(items, n):
    if len(items) <= n:
        return items
    return [items[i * len(items) // n] for i in range(n)]


def metadata_blocks(data):
    return [o for o in range(BLOCK, len(data) - 16, BLOCK) if data[o + 2:o + 17] == b'<?xml version="']


def datapump_slices(data):
    head = data[:BLOCK]
    return [head + data[o:o + SLICE] for o in spread(metadata_blocks(data), SECTIONS)]


def classic_slices(data):
    starts = [m.start() + 1 for m in re.finditer(rb'\nTABLE "[^"\n]*"\nCREATE TABLE', data)]
    if not starts:
        return []
    head = data[:starts[0]]
    ends = starts[1:] + [len(data)]
    parts = list(zip(starts, ends))
    return [head + data[s:min(e, s + SLICE)] for s, e in spread(parts, SECTIONS)]


def documents(data):
    docs = []
    for o in metadata_blocks(data):
        end = data.find(b'</ROWSET>', o)
        if end > 0:
            docs.append(data[o:end + 9])
    return docs


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    corpus, samples, out = sys.argv[1:]
    dumps = []
    for folder in (corpus, samples):
        if os.path.isdir(folder):
            dumps += [os.path.join(folder, n) for n in sorted(os.listdir(folder)) if n.lower().endswith('.dmp')]
    count = 0
    for path in dumps:
        with open(path, 'rb') as f:
            data = f.read()
        base = os.path.basename(path)
        is_pump = bool(metadata_blocks(data))
        # A large dump is represented by its start: the fuzzer cuts longer inputs anyway.
        pieces = [data if len(data) <= 2 * SLICE else data[:SLICE]] + (datapump_slices(data) if is_pump else classic_slices(data))
        for i, piece in enumerate(pieces):
            how = (count % 4) | ((count * 52) & 0xFC)
            write(os.path.join(out, 'dump_walk'), '%s.%d' % (base, i), bytes([how]) + piece)
            count += 1
        for i, doc in enumerate(spread(documents(data), SECTIONS)):
            write(os.path.join(out, 'xml_scan'), '%s.%d' % (base, i), doc)
    print('seeds from %d dumps: %d dump inputs' % (len(dumps), count))


if __name__ == '__main__':
    main()
