// Output files made when the first byte is written. A run that finds nothing to write (a
// table name that is not in the dump) leaves no empty file behind, and an existing file
// of that name stays as it was.
#pragma once

#include <cstdio>
#include <string>

// A stream for writing `path` (created, or emptied, at the first write, with the mode
// fopen(path, "wb") gives). Null when the path cannot be written: a folder that is not
// there or not writable, or a file that is not writable. A failed creation at the first
// write makes that write fail with errno set; fclose() reports a failed write as EOF.
FILE* lazy_fopen(const std::string& path);

// Makes the file of a stream from lazy_fopen now, even when nothing is written to it (an
// output that must exist though empty). True when it exists; false with errno set.
// Streams from elsewhere are left alone (true).
bool lazy_create(FILE* fp);

// The descriptor behind a stream: its own, or for a stream from lazy_fopen its file's,
// the file made now (a writer that passes large pieces by the stream's buffer). -1 with
// errno set when that file cannot be made; -2 for a stream with no descriptor at all.
int lazy_descriptor(FILE* fp);
