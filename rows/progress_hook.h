// The progress hook: how far a reader has come, for a progress line or bar. Readers
// call it at most every few hundred kilobytes and at each table's start and end.
#pragma once

#include <cstdint>

struct table_plan;

struct progress_report {
    int64_t bytes_read = 0;  // bytes of the dump consumed so far
    int64_t dump_size = 0;   // the dump's size (0 when unknown: standard input)
    uint64_t rows = 0;       // rows handed to the sink in this run
    const table_plan* table = nullptr;  // the table being read, null between tables
};

struct progress_hook {
    void* self = nullptr;
    // Returns 0 to go on; anything else stops the run as a user's cancel does
    // (the reader ends with RTN_ERROR and the option's message left as the hook set it).
    int (*report)(void* self, const progress_report& at) = nullptr;
};
