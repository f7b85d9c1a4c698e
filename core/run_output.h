// The run's text output (CSV, TSV, SQL): bytes for opt->out->stream gather in one large
// buffer and go to the stream a buffer at a time, and every write, the last flush and
// the close included, is checked. A failure is remembered for the rest of the run, so
// that the run ends with RTN_WRITE and the message of the first failure even when it
// happened while a table's file was closed in the middle of the run.
#pragma once

#include "core/records.h"
#include "core/text_buffer.h"

// A new output for the run: forgets a failure of an earlier run.
void run_output_start(const option* opt);

// The buffer for opt->out->stream. Bytes still pending for another stream are written to
// that stream first: whoever closes a stream calls run_output_close (or
// run_output_flush) before, so that stream is still open.
text_buffer& run_output_buffer(const option* opt);

// Writes the buffer out once it holds a large piece, or at once on a terminal, where
// the user watches the rows come: RTN_OK, or RTN_WRITE with the
// message in opt->out->message.
int run_output_done(const option* opt);

// The pending bytes from which run_output_done writes: a caller appending many lines
// may call it only once the buffer holds that many (0 on a terminal: after every line).
size_t run_output_gather(const option* opt);

// Appends bytes formatted elsewhere (a batch of rows) and writes them out as
// run_output_done would: RTN_OK or RTN_WRITE.
int run_output_write(const option* opt, const char* bytes, size_t n);

// Writes every pending byte to the stream (no fflush): RTN_OK or RTN_WRITE.
int run_output_flush(const option* opt);

// Writes the pending bytes, then closes opt->out->stream when it is a file, or flushes it
// when it is standard output, and returns the output to standard output. RTN_WRITE
// with the first failure's message in opt->out->message when any write of the run failed,
// here or before; RTN_OK otherwise.
int run_output_close(const option* opt);

// The message for a failed write of this run's kind of output.
const char* run_output_failure_text(const option* opt);
