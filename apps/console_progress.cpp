/*
 * Counts tables and rows as the run reports them and shows the counts twice: on a status line
 * redrawn by a second thread, and in one closing summary. The run's side calls table() and row(),
 * while show_loop() wakes at intervals and has line() build the text. The row count is atomic; the
 * shown table name and the stop flag are shared under one mutex. finish() belongs after the last
 * row, since it ends the drawing thread before it prints.
 */
#include "apps/console_progress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "rows/name_text.h"
#include "core/console_text.h"
#include "core/native_path.h"
#include "core/run_progress.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A quick run shows no line at all; a long one redraws it a few times a second.
constexpr auto FIRST_DRAW = std::chrono::milliseconds(500);
constexpr auto REDRAW = std::chrono::milliseconds(250);

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// A comma goes in where the digits still to come are a multiple of three: 1234567 gets one before
// the 2 (six left) and one before the 5 (three left).
std::string grouped(int64_t n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Divides by 1024 until the value is below it or the units run out: 1023 gives "1023 B", 1536
// gives "1.5 KiB", and anything larger stays in TiB.
std::string bytes_text(int64_t n)
{
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double v = static_cast<double>(n);
    size_t u = 0;
    while (v >= 1024.0 && u + 1 < std::size(units)) {
        v /= 1024.0;
        ++u;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : "%.1f %s", v, units[u]);
    return buf;
}

std::string output_text(const option& opt)
{
    const char* folder = nullptr;
    if (opt.out_mode == OUT_MODE_LOB_FILES) {
        folder = opt.lob_file_directory;
    } else if (opt.out_method == OUT_METHOD_TEXT_PER_TABLE) {
        folder = opt.out_file;
    } else if (opt.out_file[0] == '\0') {
        return "標準出力";
    } else {
        return path_for_message(opt.out_file);
    }
    // An empty folder name is shown as the current directory, whereas an empty file name above
    // meant standard output.
    return folder[0] != '\0' ? path_for_message(folder) : std::string(".");
}

bool rows_to_terminal(const option& opt)
{
    bool to_stdout = opt.out_mode == OUT_MODE_LIST ||
                     (opt.out_mode != OUT_MODE_LOB_FILES && opt.out_method != OUT_METHOD_TEXT_PER_TABLE &&
                      opt.out_file[0] == '\0');
    return to_stdout && isatty(STDOUT_FILENO) != 0;
}

}  // namespace

console_progress::console_progress(const option& opt)
{
    if (isatty(STDERR_FILENO) == 0) return;
    active_ = true;
    summary_ = opt.out_mode != OUT_MODE_LIST;
    live_ = !rows_to_terminal(opt);
    struct stat st {};
    if (stat(native_path(opt.dump_file).c_str(), &st) == 0) dump_size_ = st.st_size;
    progress_dump_read(0);
    // Started last, because line() reads dump_size_ without the lock.
    if (live_) shower_ = std::thread([this] { show_loop(); });
}

console_progress::~console_progress()
{
    {
        // Setting the flag under the lock keeps the thread from missing the wake-up between
        // testing stop_ and going to sleep.
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (shower_.joinable()) shower_.join();
}

void console_progress::table(const table_plan& plan)
{
    // A table read in segments (partitions) is one table.
    if (last_name_ == plan.name && last_owner_ == plan.owner) return;
    last_owner_ = plan.owner;
    last_name_ = plan.name;
    // Only a repeat straight after itself is skipped: A, A, B counts two, A, B, A counts three.
    ++tables_;
    std::string shown = classic_name_to_sjis(plan.name_charset, last_owner_);
    if (!shown.empty()) shown += ".";
    shown += classic_name_to_sjis(plan.name_charset, last_name_);
    std::lock_guard<std::mutex> hold(lock_);
    table_shown_ = shown;
}

std::string console_progress::line() const
{
    int64_t read = progress_dump_bytes();
    int64_t rows = rows_.load(std::memory_order_relaxed);
    double secs = seconds_since(start_);
    // Stays 0 when the size is unknown or zero, which also avoids dividing by it.
    int percent = dump_size_ > 0 ? static_cast<int>(std::min<int64_t>(100, read * 100 / dump_size_)) : 0;
    std::string rate = grouped(secs > 0 ? static_cast<int64_t>(static_cast<double>(rows) / secs) : 0);
    char buf[MESSAGE_SIZE];
    std::lock_guard<std::mutex> hold(lock_);
    std::snprintf(buf, sizeof buf, "%s / %s (%d%%)  %s 行  %s 行/秒  %s", bytes_text(read).c_str(),
                  bytes_text(dump_size_).c_str(), percent, grouped(rows).c_str(), rate.c_str(), table_shown_.c_str());
    return buf;
}

void console_progress::show_loop()
{
    std::unique_lock<std::mutex> hold(lock_);
    if (wake_.wait_for(hold, FIRST_DRAW, [this] { return stop_; })) return;
    while (true) {
        // line() takes the same mutex, which is not recursive, so holding it here would deadlock.
        hold.unlock();
        std::string text = line();
        console_status(stderr, text);
        hold.lock();
        if (wake_.wait_for(hold, REDRAW, [this] { return stop_; })) return;
    }
}

void console_progress::finish(const option& opt, bool succeeded)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    // Joined before the line is blanked, or the thread could draw it again afterwards.
    if (shower_.joinable()) shower_.join();
    console_status(stderr, "");
    if (!summary_ || !succeeded) return;
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", seconds_since(start_));
    console_printf(stderr, "完了: テーブル %d、行 %s、出力 %s、%s 秒\n", tables_,
                   grouped(rows_.load(std::memory_order_relaxed)).c_str(), output_text(opt).c_str(), secs);
}
