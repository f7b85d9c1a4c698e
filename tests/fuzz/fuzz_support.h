// What every fuzz harness shares: a folder of the process's own for the files a run
// writes, and a check that turns a broken invariant into a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The process's own folder under TMPDIR (else /tmp), made at first use and removed at
// exit. Parallel fuzzing jobs and replays never share a file.
const std::string& fuzz_folder();

// Writes the bytes to `name` inside the process's folder; returns the file's path.
std::string fuzz_write_file(const std::string& name, const uint8_t* data, size_t size);

// Makes `path` an empty folder (made when missing, emptied when not).
void fuzz_empty_folder(const std::string& path);

// Standard output goes to /dev/null: listings of a million runs would bury the fuzzer's
// own lines, and a write that fails there must not end the run.
void fuzz_quiet_stdout();

// A broken invariant aborts, which libFuzzer saves as a finding with the input.
#define FUZZ_CHECK(cond)                                                              \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)
