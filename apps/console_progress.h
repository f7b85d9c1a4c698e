// quilcli's progress line and summary on a terminal. While a run goes, standard error
// shows one line redrawn in place: the dump bytes read of its size, rows written, rows a
// second and the current table; at the end one summary line (tables, rows, output,
// seconds). When standard error is no terminal nothing is shown, so scripts see only the
// run's own output and messages.
#pragma once

#include <atomic>
// <chrono> itself holds a literal that the Shift-JIS execution character set cannot take;
// steady_clock and durations come with <condition_variable>.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/records.h"
#include "rows/column_plan.h"

class console_progress {
public:
    // Starts the display when standard error is a terminal (the progress line only when
    // the rows do not go to that terminal too).
    explicit console_progress(const option& opt);
    ~console_progress();
    console_progress(const console_progress&) = delete;
    console_progress& operator=(const console_progress&) = delete;

    // True when standard error is a terminal: the rows are then watched.
    bool active() const { return active_; }

    // A table's rows begin (a table without rows too): counted, and shown on the line.
    void table(const table_plan& plan);

    // One row is about to be written.
    void row() { rows_.fetch_add(1, std::memory_order_relaxed); }

    // Stops the line; after a run that succeeded, prints the summary.
    void finish(const option& opt, bool succeeded);

private:
    void show_loop();
    std::string line() const;

    bool active_ = false;
    bool summary_ = false;
    bool live_ = false;
    int64_t dump_size_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<int64_t> rows_{0};
    int tables_ = 0;
    std::string last_owner_, last_name_;  // the table begun last, as in the dump
    mutable std::mutex lock_;             // guards table_shown_ and stop_
    std::string table_shown_;             // Shift-JIS
    bool stop_ = false;
    std::condition_variable wake_;
    std::thread shower_;
};
