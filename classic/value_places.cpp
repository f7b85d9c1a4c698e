/*
 * Holds one sink pointer per thread, so setting it affects only the caller's thread.
 */
#include "classic/value_places.h"

namespace {
thread_local const row_value_sink* current = nullptr;
}

void set_row_value_sink(const row_value_sink* sink) { current = sink; }

const row_value_sink* row_value_sink_current() { return current; }
