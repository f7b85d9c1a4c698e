#include "mask/mask_copier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "core/codes.h"
#include "core/console_text.h"
#include "core/native_path.h"

namespace {

// Small windows: the writer copies a window out while its bytes are still in the cache
// the walk and the workers brought them into.
constexpr size_t WINDOW_SIZE = 1 << 20;
// Windows in use at once: the one being walked and those waiting for the workers and the
// writer. More would only hold memory while the writer catches up.
constexpr int WINDOW_COUNT = 8;
// Bytes read at a time when a hold needs more.
constexpr size_t READ_AHEAD = 256 << 10;
// Room in front of a window read ahead for the held bytes carried over from the window
// before: a row's worth and more. Holding more drops the read-ahead window.
constexpr size_t LEAD = 128 << 10;
// A stretch nobody holds at least this long goes to the kernel to copy.
constexpr uint64_t KERNEL_COPY_MIN = 1 << 20;

unsigned long long ull(uint64_t v) { return static_cast<unsigned long long>(v); }

}  // namespace

// One piece of the output: window bytes [start, start + length) at `offset`, or (copy_length > 0)
// the input's bytes [offset, offset + copy_length) copied as they are.
struct copier_job {
    std::vector<uint8_t> bytes;
    size_t start = 0;
    size_t length = 0;
    uint64_t offset = 0;
    uint64_t copy_length = 0;
    mask_copier_fence* fence = nullptr;  // the window's bytes are final once it is passed
    uint64_t mark = 0;
};

struct mask_copier_writer {
    int in_fd = -1;
    int out_fd = -1;
    std::mutex m;
    std::condition_variable changed;
    std::deque<copier_job> jobs;
    std::vector<std::vector<uint8_t>> spare;  // written windows, for reuse
    int windows = 0;                          // windows made so far
    bool busy = false;                        // a job is being written
    bool stop = false;                        // end once the queue is empty
    int failure = RTN_OK;                     // RTN_READ or RTN_WRITE once a job failed
    std::thread thread;
};

// Reads ahead on a thread of its own: one window at a time, asked for by the walk.
struct mask_copier_reader {
    int in_fd = -1;
    std::mutex m;
    std::condition_variable changed;
    std::vector<uint8_t> window;  // [LEAD, LEAD + length) receives the input from offset
    uint64_t offset = 0;
    size_t length = 0;
    bool pending = false;  // asked for and not taken yet
    bool ready = false;    // read (ok: all of it)
    bool ok = false;
    bool stop = false;
    std::thread thread;
};

namespace {

int read_at(int fd, uint8_t* bytes, size_t n, uint64_t offset)
{
    while (n > 0) {
        ssize_t got = pread(fd, bytes, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return RTN_READ;
        bytes += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return RTN_OK;
}

void reader_loop(mask_copier_reader* r)
{
    std::unique_lock<std::mutex> lock(r->m);
    for (;;) {
        r->changed.wait(lock, [r] { return r->stop || (r->pending && !r->ready); });
        if (r->stop) return;
        uint8_t* to = r->window.data() + LEAD;
        const uint64_t offset = r->offset;
        const size_t n = r->length;
        lock.unlock();
        const bool ok = read_at(r->in_fd, to, n, offset) == RTN_OK;
        lock.lock();
        r->ok = ok;
        r->ready = true;
        r->changed.notify_all();
    }
}

int write_at(int fd, const uint8_t* bytes, size_t n, uint64_t offset)
{
    while (n > 0) {
        ssize_t put = pwrite(fd, bytes, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return RTN_WRITE;
        bytes += put;
        n -= static_cast<size_t>(put);
        offset += static_cast<uint64_t>(put);
    }
    return RTN_OK;
}

// Copies by reading and writing where the kernel cannot copy between the two files.
int copy_through_memory(int in_fd, int out_fd, uint64_t offset, uint64_t n)
{
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(n, WINDOW_SIZE)));
    while (n > 0) {
        size_t step = static_cast<size_t>(std::min<uint64_t>(n, buffer.size()));
        ssize_t got = pread(in_fd, buffer.data(), step, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return RTN_READ;
        if (write_at(out_fd, buffer.data(), static_cast<size_t>(got), offset) != RTN_OK) return RTN_WRITE;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<uint64_t>(got);
    }
    return RTN_OK;
}

int kernel_copy(int in_fd, int out_fd, uint64_t offset, uint64_t n)
{
    auto in_at = static_cast<off_t>(offset);
    auto out_at = static_cast<off_t>(offset);
    while (n > 0) {
        ssize_t put = copy_file_range(in_fd, &in_at, out_fd, &out_at, static_cast<size_t>(n), 0);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            return copy_through_memory(in_fd, out_fd, static_cast<uint64_t>(in_at), n);
        }
        if (put < 0) return RTN_WRITE;
        if (put == 0) return RTN_READ;  // the input ended early
        n -= static_cast<uint64_t>(put);
    }
    return RTN_OK;
}

int run_job(const mask_copier_writer& w, const copier_job& job)
{
    if (job.fence != nullptr) job.fence->wait(job.mark);
    if (job.copy_length > 0) return kernel_copy(w.in_fd, w.out_fd, job.offset, job.copy_length);
    return write_at(w.out_fd, job.bytes.data() + job.start, job.length, job.offset);
}

void writer_loop(mask_copier_writer* w)
{
    std::unique_lock<std::mutex> lock(w->m);
    for (;;) {
        w->changed.wait(lock, [w] { return w->stop || !w->jobs.empty(); });
        if (w->jobs.empty()) return;
        copier_job job = std::move(w->jobs.front());
        w->jobs.pop_front();
        w->busy = true;
        // After a failure the rest only hands its windows back: the run is lost anyway.
        bool go_on = w->failure == RTN_OK;
        lock.unlock();
        int rc = go_on ? run_job(*w, job) : RTN_OK;
        lock.lock();
        w->busy = false;
        if (rc != RTN_OK && w->failure == RTN_OK) w->failure = rc;
        if (job.bytes.capacity() > 0) w->spare.push_back(std::move(job.bytes));
        w->changed.notify_all();
    }
}

int read_error(const mask_copier& c, char* message, size_t size)
{
    std::snprintf(message, size, "ERROR: ダンプファイル読み込みエラー (\"%s\")", c.in_name.c_str());
    return RTN_READ;
}

int write_error(const mask_copier& c, char* message, size_t size)
{
    std::snprintf(message, size, "ERROR: 書き込みダンプファイル書き込みエラー (\"%s\")", c.out_name.c_str());
    return RTN_WRITE;
}

int writer_failed(const mask_copier& c, int failure, char* message, size_t size)
{
    return failure == RTN_READ ? read_error(c, message, size) : write_error(c, message, size);
}

int submit(mask_copier* c, copier_job job, char* message, size_t size)
{
    mask_copier_writer& w = *c->writer;
    std::lock_guard<std::mutex> lock(w.m);
    if (w.failure != RTN_OK) return writer_failed(*c, w.failure, message, size);
    w.jobs.push_back(std::move(job));
    w.changed.notify_all();
    return RTN_OK;
}

// Hands the final bytes window[start, begin) over, at the output offset they belong to.
int submit_window(mask_copier* c, char* message, size_t size)
{
    copier_job job;
    job.start = c->start;
    job.length = c->begin - c->start;
    job.offset = c->written - job.length;
    job.bytes = std::move(c->window);
    if (c->fence != nullptr) {
        job.fence = c->fence;
        job.mark = c->fence->mark();
    }
    return submit(c, std::move(job), message, size);
}

// A window of at least n bytes: a written one, or a new one while fewer than
// WINDOW_COUNT exist; otherwise waits for the writer to hand one back.
int take_window(mask_copier* c, size_t n, std::vector<uint8_t>* out, char* message, size_t size)
{
    mask_copier_writer& w = *c->writer;
    {
        std::unique_lock<std::mutex> lock(w.m);
        w.changed.wait(lock, [&w] { return !w.spare.empty() || w.windows < WINDOW_COUNT || w.failure != RTN_OK; });
        if (w.failure != RTN_OK) return writer_failed(*c, w.failure, message, size);
        if (!w.spare.empty()) {
            *out = std::move(w.spare.back());
            w.spare.pop_back();
        } else {
            ++w.windows;
            out->clear();
        }
    }
    if (out->size() < n) out->resize(n);
    return RTN_OK;
}

void give_back(mask_copier* c, std::vector<uint8_t>&& window)
{
    mask_copier_writer& w = *c->writer;
    std::lock_guard<std::mutex> lock(w.m);
    w.spare.push_back(std::move(window));
    w.changed.notify_all();
}

// Hands the final bytes of the window to the writer (or the window back when none are)
// and goes on in `next`, the held bytes moved in front of index `at`.
int switch_window(mask_copier* c, std::vector<uint8_t>&& next, size_t at, char* message, size_t size)
{
    const size_t held = c->end - c->begin;
    if (held > 0) std::memcpy(next.data() + at - held, c->window.data() + c->begin, held);
    int rc = RTN_OK;
    if (c->begin > c->start) {
        rc = submit_window(c, message, size);
    } else {
        give_back(c, std::move(c->window));
    }
    c->window = std::move(next);
    c->start = c->begin = at - held;
    c->end = at;
    return rc;
}

// Hands the final bytes to the writer and moves the held bytes to the start of another
// window with room for `room` more behind them. Nothing to do when nothing is final and
// the room is there.
int flush(mask_copier* c, size_t room, char* message, size_t size)
{
    size_t held = c->end - c->begin;
    if (c->begin == c->start && c->end + room <= c->window.size()) return RTN_OK;
    std::vector<uint8_t> next;
    int rc = take_window(c, std::max(c->window_size, held + room), &next, message, size);
    if (rc != RTN_OK) return rc;
    return switch_window(c, std::move(next), held, message, size);
}

// Asks the reader for the input from `offset` on, a window's worth, unless it is busy or
// the input ends there.
int read_ahead(mask_copier* c, uint64_t offset, char* message, size_t size)
{
    mask_copier_reader& r = *c->reader;
    if (r.pending || offset >= c->in_size) return RTN_OK;
    std::vector<uint8_t> window;
    int rc = take_window(c, LEAD + c->window_size, &window, message, size);
    if (rc != RTN_OK) return rc;
    std::lock_guard<std::mutex> lock(r.m);
    r.window = std::move(window);
    r.offset = offset;
    r.length = static_cast<size_t>(std::min<uint64_t>(c->window_size, c->in_size - offset));
    r.pending = true;
    r.ready = false;
    r.changed.notify_all();
    return RTN_OK;
}

// The window read ahead, once read: *took is true when it holds the n bytes from `at` on
// and the held bytes fit in front of it; then the walk goes on in it and the next one is
// asked for. Otherwise it is dropped and the bytes are read here.
int take_read_ahead(mask_copier* c, uint64_t at, size_t n, bool* took, char* message, size_t size)
{
    *took = false;
    mask_copier_reader& r = *c->reader;
    std::vector<uint8_t> next;
    size_t length = 0;
    {
        std::unique_lock<std::mutex> lock(r.m);
        if (!r.pending) return RTN_OK;
        r.changed.wait(lock, [&r] { return r.ready; });
        r.pending = false;
        next = std::move(r.window);
        length = r.length;
        *took = r.ok && r.offset == at && n <= length && c->end - c->begin <= LEAD;
    }
    if (!*took) {
        give_back(c, std::move(next));
        return RTN_OK;
    }
    int rc = switch_window(c, std::move(next), LEAD, message, size);
    if (rc != RTN_OK) return rc;
    c->end = LEAD + length;
    return read_ahead(c, at + length, message, size);
}

// Reads at least n more input bytes behind the held ones.
int read_more(mask_copier* c, size_t n, char* message, size_t size)
{
    uint64_t at = c->written + (c->end - c->begin);
    bool took = false;
    int rc = take_read_ahead(c, at, n, &took, message, size);
    if (rc != RTN_OK || took) return rc;
    if (c->end + n > c->window.size()) {
        rc = flush(c, n, message, size);
        if (rc != RTN_OK) return rc;
    }
    const uint64_t read_end = at + n;
    while (n > 0) {
        ssize_t got = pread(c->in_fd, c->window.data() + c->end, n, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return read_error(*c, message, size);
        c->end += static_cast<size_t>(got);
        at += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return read_ahead(c, read_end, message, size);
}

// The first n held bytes become final.
void make_final(mask_copier* c, size_t n)
{
    c->begin += n;
    c->written += n;
}

int behind_message(const mask_copier& c, uint64_t offset, char* message, size_t size)
{
    std::snprintf(message, size, "ERROR: 内部処理エラー(mask_copier offset=%llx written=%llx)", ull(offset),
                  ull(c.written));
    return RTN_ERROR;
}

// The reader ends after the read under way; its window goes with it.
void stop_reader(mask_copier* c)
{
    if (!c->reader || !c->reader->thread.joinable()) return;
    mask_copier_reader& r = *c->reader;
    {
        std::lock_guard<std::mutex> lock(r.m);
        r.stop = true;
        r.changed.notify_all();
    }
    r.thread.join();
}

void stop_writer(mask_copier* c, bool drop_jobs)
{
    if (!c->writer || !c->writer->thread.joinable()) return;
    mask_copier_writer& w = *c->writer;
    {
        std::lock_guard<std::mutex> lock(w.m);
        if (drop_jobs) w.jobs.clear();
        w.stop = true;
        w.changed.notify_all();
    }
    w.thread.join();
}

}  // namespace

mask_copier::mask_copier() = default;

mask_copier::~mask_copier()
{
    stop_reader(this);
    stop_writer(this, true);
    if (in_fd >= 0) close(in_fd);
    if (out_fd >= 0) close(out_fd);
    if (!temp_path.empty()) unlink(temp_path.c_str());
}

int mask_copier_open(mask_copier* c, const char* in_name, const char* out_name, char* message, size_t size)
{
    c->in_name = path_for_message(in_name);
    c->out_name = path_for_message(out_name);
    c->in_fd = open(native_path(in_name).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (c->in_fd < 0 || fstat(c->in_fd, &st) != 0) {
        std::snprintf(message, size, "ERROR: ダンプファイルオープンエラー (\"%s\")", c->in_name.c_str());
        return RTN_OPEN;
    }
    c->in_size = static_cast<uint64_t>(st.st_size);
    c->out_path = native_path(out_name);
    std::string temp = c->out_path + ".qlmXXXXXX";
    c->out_fd = mkstemp(temp.data());
    if (c->out_fd < 0) {
        std::snprintf(message, size, "ERROR: 書き込みダンプファイルオープンエラー (\"%s\")", c->out_name.c_str());
        return RTN_OPEN;
    }
    c->temp_path = temp;
    c->window_size = WINDOW_SIZE;
    c->writer = std::make_unique<mask_copier_writer>();
    c->writer->in_fd = c->in_fd;
    c->writer->out_fd = c->out_fd;
    c->writer->windows = 1;
    c->window.assign(WINDOW_SIZE, 0);
    c->writer->thread = std::thread(writer_loop, c->writer.get());
    c->reader = std::make_unique<mask_copier_reader>();
    c->reader->in_fd = c->in_fd;
    c->reader->thread = std::thread(reader_loop, c->reader.get());
    return RTN_OK;
}

int mask_copier_write_to(mask_copier* c, uint64_t offset, char* message, size_t size)
{
    if (offset < c->written) return behind_message(*c, offset, message, size);
    if (offset > c->in_size) return read_error(*c, message, size);
    uint64_t n = offset - c->written;
    size_t held = c->end - c->begin;
    if (n <= held) {
        make_final(c, static_cast<size_t>(n));
        return RTN_OK;
    }
    make_final(c, held);
    uint64_t left = offset - c->written;
    if (left >= KERNEL_COPY_MIN) {
        int rc = flush(c, 0, message, size);
        if (rc != RTN_OK) return rc;
        copier_job job;
        job.offset = c->written;
        job.copy_length = left;
        c->written = offset;
        return submit(c, std::move(job), message, size);
    }
    // A short stretch goes through the window with the bytes around it.
    int rc = read_more(c, static_cast<size_t>(left), message, size);
    if (rc == RTN_OK) make_final(c, static_cast<size_t>(left));
    return rc;
}

int mask_copier_hold(mask_copier* c, uint64_t offset, size_t n, uint8_t** bytes, char* message, size_t size)
{
    if (offset < c->written) return behind_message(*c, offset, message, size);
    if (offset > c->in_size || n > c->in_size - offset) return read_error(*c, message, size);
    if (offset + n > c->written + (c->end - c->begin)) {
        int rc = mask_copier_write_to(c, offset, message, size);
        if (rc != RTN_OK) return rc;
        // Read ahead a little: the next values are usually close by, and bytes read a
        // slice at a time are still in this core's cache when the walk looks at them.
        size_t held = c->end - c->begin;
        size_t room = std::max(std::min(c->window_size, READ_AHEAD), n) - held;
        uint64_t left = c->in_size - c->written - held;
        rc = read_more(c, static_cast<size_t>(room < left ? room : left), message, size);
        if (rc != RTN_OK) return rc;
    }
    *bytes = c->window.data() + c->begin + (offset - c->written);
    return RTN_OK;
}

int mask_copier_view(mask_copier* c, uint64_t offset, size_t n, uint8_t** bytes, size_t* held, char* message,
                     size_t size)
{
    int rc = mask_copier_hold(c, offset, n, bytes, message, size);
    if (rc == RTN_OK) *held = static_cast<size_t>(c->written + (c->end - c->begin) - offset);
    return rc;
}

int mask_copier_finish(mask_copier* c, char* message, size_t size)
{
    int rc = mask_copier_write_to(c, c->in_size, message, size);
    if (rc == RTN_OK && c->begin > c->start) {
        rc = submit_window(c, message, size);
        c->start = c->begin = c->end = 0;
    }
    if (rc != RTN_OK) return rc;
    stop_reader(c);
    // Everything is queued: the writer ends once the queue is empty.
    stop_writer(c, false);
    if (c->writer->failure != RTN_OK) return writer_failed(*c, c->writer->failure, message, size);
    struct stat st {};
    if (fstat(c->out_fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != c->in_size || c->written != c->in_size) {
        uint64_t out = static_cast<uint64_t>(st.st_size);
        std::snprintf(message, size,
                      "ERROR: 内部処理エラー(ダンプファイルサイズ不一致\n[%s]\n[%s])\n"
                      "ダンプファイルサイズ       =%lld (0x%llx)\n"
                      "マスクダンプファイルサイズ =%lld (0x%llx)",
                      c->in_name.c_str(), c->out_name.c_str(), static_cast<long long>(c->in_size), ull(c->in_size),
                      static_cast<long long>(out), ull(out));
        return RTN_ERROR;
    }
    // mkstemp() made the file private; a dump written by the filter is an ordinary file.
    mode_t mask = umask(0);
    umask(mask);
    int closed = close(c->out_fd);
    c->out_fd = -1;
    if (closed != 0 || chmod(c->temp_path.c_str(), 0666 & ~mask) != 0 ||
        rename(c->temp_path.c_str(), c->out_path.c_str()) != 0) {
        return write_error(*c, message, size);
    }
    c->temp_path.clear();
    return RTN_OK;
}
