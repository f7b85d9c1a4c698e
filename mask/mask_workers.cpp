#include "mask/mask_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/codes.h"
#include "mask/mask_algorithms.h"

namespace {

// Jobs a thread takes at a time: values are short, a batch holds thousands.
constexpr size_t JOBS_A_TAKE = 256;
// Smaller batches are masked on the calling thread: waking the helpers costs more.
constexpr size_t BATCH_FOR_HELPERS = 1024;

bool is_text(int type)
{
    return type == COL_CHAR || type == COL_NCHAR || type == COL_VARCHAR || type == COL_NVARCHAR;
}

bool all_ascii(const uint8_t* bytes, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) return false;
    }
    for (; i < n; ++i) {
        if (bytes[i] >= 0x80) return false;
    }
    return true;
}

}  // namespace

bool mask_known_draws(const mask_rule& rule, const mask_target& t, const uint8_t* bytes, size_t n, uint64_t* draws)
{
    if (!is_text(t.type)) return false;
    // FILL, STEP and FIRST put mask characters: no draw at all.
    if (rule.method != MASK_RANDOM) {
        *draws = 0;
        return true;
    }
    // RANDOM draws once for each one-byte character; ASCII is one byte a character in
    // every set but UTF-16. CHAR values are masked up to their trailing blanks.
    if (t.charset == CS_UTF16) return false;
    size_t length = t.type == COL_CHAR || t.type == COL_NCHAR ? mask_unpadded_length(t.charset, bytes, n) : n;
    if (!all_ascii(bytes, length)) return false;
    *draws = length;
    return true;
}

struct mask_worker_pool {
    std::mutex m;
    std::condition_variable start;
    std::condition_variable finished;
    std::vector<std::thread> threads;
    const std::vector<mask_job>* jobs = nullptr;
    std::atomic<size_t> next{0};
    uint64_t batch = 0;  // batches published so far
    int busy = 0;        // helpers still on the current batch
    bool stop = false;
};

namespace {

void mask_jobs(const mask_settings& ms, const std::vector<mask_job>& jobs, std::atomic<size_t>& next)
{
    for (;;) {
        size_t from = next.fetch_add(JOBS_A_TAKE, std::memory_order_relaxed);
        if (from >= jobs.size()) return;
        size_t to = std::min(jobs.size(), from + JOBS_A_TAKE);
        for (size_t i = from; i < to; ++i) {
            const mask_job& j = jobs[i];
            mask_random rng{j.state};
            mask_value(ms, *j.rule, j.target, j.bytes, j.length, &rng);
        }
    }
}

void helper_loop(mask_worker_pool* pool, const mask_settings* ms)
{
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(pool->m);
    for (;;) {
        pool->start.wait(lock, [&] { return pool->stop || pool->batch != seen; });
        if (pool->stop) return;
        seen = pool->batch;
        const std::vector<mask_job>* jobs = pool->jobs;
        lock.unlock();
        mask_jobs(*ms, *jobs, pool->next);
        lock.lock();
        if (--pool->busy == 0) pool->finished.notify_all();
    }
}

}  // namespace

mask_workers::mask_workers(const mask_settings& ms, int threads) : ms_(ms), pool_(std::make_unique<mask_worker_pool>())
{
    for (int i = 0; i < threads; ++i) pool_->threads.emplace_back(helper_loop, pool_.get(), &ms_);
}

mask_workers::~mask_workers()
{
    {
        std::lock_guard<std::mutex> lock(pool_->m);
        pool_->stop = true;
    }
    pool_->start.notify_all();
    for (std::thread& t : pool_->threads) t.join();
}

void mask_workers::run(const std::vector<mask_job>& jobs)
{
    mask_worker_pool& pool = *pool_;
    if (pool.threads.empty() || jobs.size() < BATCH_FOR_HELPERS) {
        std::atomic<size_t> next{0};
        mask_jobs(ms_, jobs, next);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(pool.m);
        pool.jobs = &jobs;
        pool.next.store(0, std::memory_order_relaxed);
        pool.busy = static_cast<int>(pool.threads.size());
        ++pool.batch;
    }
    pool.start.notify_all();
    mask_jobs(ms_, jobs, pool.next);
    std::unique_lock<std::mutex> lock(pool.m);
    pool.finished.wait(lock, [&pool] { return pool.busy == 0; });
    pool.jobs = nullptr;
}

int mask_worker_threads()
{
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 2 ? static_cast<int>(std::min(cores - 2, 3u)) : 0;
}
