#include "core/byte_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/run_progress.h"

namespace {
constexpr size_t READ_BLOCK = 1 << 20;
// Blocks read one after the other before the rest is read ahead: a walk that far into a
// stretch of rows is reading a large table.
constexpr int BLOCKS_BEFORE_AHEAD = 4;
// Blocks read and not yet taken: two keep the walk from waiting while the file is read.
constexpr size_t BLOCKS_AHEAD = 2;

struct read_block {
    read_block_ptr bytes;
    size_t len = 0;
};
}  // namespace

// The reading thread takes spare blocks, reads the file into them with pread (the FILE
// and its position stay the walk's) and queues them. It stops at the end of the file or
// at a failed read; the walk then reads on with plain reads from where the queued
// blocks end, so that the end of the file and read errors reach it as they always did.
struct read_ahead {
    int fd = -1;
    int64_t next = 0;     // the reading thread's next offset
    int64_t handed = 0;   // the end of the blocks handed to the walk
    std::mutex lock;
    std::condition_variable changed;
    std::deque<read_block> ready;
    std::vector<read_block_ptr> spare;  // blocks nobody holds
    bool finished = false;  // no more blocks will come
    bool stopping = false;
    std::thread thread;

    void run()
    {
        for (;;) {
            read_block_ptr bytes;
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [this] { return stopping || ready.size() < BLOCKS_AHEAD; });
                if (stopping) break;
                if (!spare.empty()) {
                    bytes = std::move(spare.back());
                    spare.pop_back();
                }
            }
            if (!bytes) bytes.reset(new unsigned char[READ_BLOCK]);
            const size_t got = read_fully(bytes.get());
            {
                std::lock_guard<std::mutex> hold(lock);
                // A short block is the last: an end of file or an error, which the plain
                // reads that follow meet again.
                if (got > 0) ready.push_back(read_block{std::move(bytes), got});
                next += static_cast<int64_t>(got);
            }
            changed.notify_all();
            if (got < READ_BLOCK) break;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            finished = true;
        }
        changed.notify_all();
    }

    size_t read_fully(unsigned char* to)
    {
        size_t got = 0;
        while (got < READ_BLOCK) {
            const ssize_t n = pread(fd, to + got, READ_BLOCK - got, static_cast<off_t>(next) + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        return got;
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
    }
};

void read_ahead_end::operator()(read_ahead* a) const
{
    a->stop();
    delete a;
}

namespace {

// Starts reading ahead from where fp stands, for a regular file only (a pipe cannot be
// put back where the walk stands when the reading stops).
void start_ahead(byte_reader& r)
{
    struct stat st {};
    const int fd = fileno(r.fp);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const int64_t at = ftello(r.fp);
    if (at < 0) return;
    auto a = std::unique_ptr<read_ahead, read_ahead_end>(new read_ahead);
    a->fd = fd;
    a->next = a->handed = at;
    try {
        a->thread = std::thread(&read_ahead::run, a.get());
    } catch (const std::system_error&) {
        return;  // plain reads go on
    }
    r.ahead = std::move(a);
}

// The next block read ahead into r.buf; false once none will come (reading ahead has
// then ended, and fp stands where the blocks handed out end).
bool take_ahead(byte_reader& r)
{
    read_ahead& a = *r.ahead;
    read_block block;
    {
        std::unique_lock<std::mutex> hold(a.lock);
        a.changed.wait(hold, [&a] { return !a.ready.empty() || a.finished; });
        if (!a.ready.empty()) {
            block = std::move(a.ready.front());
            a.ready.pop_front();
            if (r.buf.use_count() == 1) a.spare.push_back(std::move(r.buf));
        }
    }
    if (!block.bytes) {
        reader_stop_ahead(r);
        return false;
    }
    a.changed.notify_all();
    r.buf = std::move(block.bytes);
    r.len = block.len;
    a.handed += static_cast<int64_t>(block.len);
    progress_dump_read(a.handed);
    return true;
}

}  // namespace

void reader_stop_ahead(byte_reader& r)
{
    if (!r.ahead) return;
    const int64_t handed = r.ahead->handed;
    r.ahead.reset();
    r.blocks_in_a_row = 0;
    fseeko(r.fp, handed, SEEK_SET);
}

bool reader_fill(byte_reader& r)
{
    r.at = 0;
    if (r.ahead && take_ahead(r)) return true;
    if (!r.buf || r.buf.use_count() > 1) {
        r.buf.reset(new unsigned char[READ_BLOCK]);  // not cleared: only read bytes are looked at
    }
    r.len = r.fp != nullptr ? std::fread(r.buf.get(), 1, READ_BLOCK, r.fp) : 0;
    if (r.len > 0) progress_dump_read(ftello(r.fp));
    if (r.len == READ_BLOCK && ++r.blocks_in_a_row == BLOCKS_BEFORE_AHEAD) start_ahead(r);
    return r.len > 0;
}

size_t reader_read_refilling(byte_reader& r, unsigned char* dst, size_t n)
{
    size_t done = 0;
    while (done < n) {
        if (r.at == r.len && !reader_fill(r)) {
            break;
        }
        size_t take = std::min(n - done, r.len - r.at);
        if (dst != nullptr) {
            std::memcpy(dst + done, r.buf.get() + r.at, take);
        }
        r.at += take;
        done += take;
    }
    r.pos += static_cast<int64_t>(done);
    return done;
}

size_t reader_skip(byte_reader& r, size_t n)
{
    return reader_read_refilling(r, nullptr, n);
}
