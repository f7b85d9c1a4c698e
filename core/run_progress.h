// How far the readers have come through the dump, for a progress display. The readers
// publish the dump offset they have read up to whenever they fetch more of it; a program
// that shows progress reads it from any thread. Publishing is one relaxed store.
#pragma once

#include <atomic>
#include <cstdint>

inline std::atomic<int64_t> g_dump_bytes_read{0};

inline void progress_dump_read(int64_t offset) { g_dump_bytes_read.store(offset, std::memory_order_relaxed); }

inline int64_t progress_dump_bytes() { return g_dump_bytes_read.load(std::memory_order_relaxed); }
