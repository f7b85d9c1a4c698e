// Where each value of a Data Pump row stands in the row buffer, for a pass that rewrites
// values in place. The row parser tells a sink, when one is set, the pieces of every
// value it takes: one piece, or two for a value split across row pieces.
#pragma once

struct row_value_sink {
    void* context;
    // Column `column` took the `count` pieces (row-buffer offsets and lengths) as its
    // value. A non-zero return stops the row parser with that code.
    int (*value)(void* context, int column, const int* offsets, const int* lengths, int count);
};

// The sink of this thread's row parser, or nullptr (the default: nobody asks).
void set_row_value_sink(const row_value_sink* sink);
const row_value_sink* row_value_sink_current();
