#include "mask/mask_workers.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "core/codes.h"
#include "mask/mask_algorithms.h"

namespace {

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
    mask_job job{};
    job.bytes = const_cast<uint8_t*>(bytes);
    job.rule = &rule;
    job.target = t;
    job.length = static_cast<uint32_t>(n);
    mask_plan_job(&job);
    *draws = job.draws;
    return job.kind != mask_job_kind::in_order;
}

void mask_plan_job(mask_job* job)
{
    job->draws = 0;
    job->kind = mask_job_kind::in_order;
    const mask_target& t = job->target;
    if (!is_text(t.type)) return;
    // FILL, STEP and FIRST put mask characters: no draw at all.
    if (job->rule->method != MASK_RANDOM) {
        job->kind = mask_job_kind::value;
        return;
    }
    // RANDOM draws once for each one-byte character; ASCII is one byte a character in
    // every set but UTF-16. CHAR values are masked up to their trailing blanks.
    if (t.charset == CS_UTF16) return;
    const size_t n = job->length;
    size_t length = t.type == COL_CHAR || t.type == COL_NCHAR ? mask_unpadded_length(t.charset, job->bytes, n) : n;
    if (!all_ascii(job->bytes, length)) return;
    // The bytes were just seen to be ASCII: they need not be looked at again.
    job->length = static_cast<uint32_t>(length);
    job->draws = static_cast<uint32_t>(length);
    job->kind = mask_job_kind::random_ascii;
}

void mask_run_job(const mask_settings& ms, const mask_job& job)
{
    mask_random rng{job.state};
    switch (job.kind) {
    case mask_job_kind::random_ascii:
        mask_random_ascii(job.bytes, job.length, &rng);
        return;
    case mask_job_kind::value:
    case mask_job_kind::in_order:
        mask_value(ms, *job.rule, job.target, job.bytes, job.length, &rng);
        return;
    case mask_job_kind::done:
        return;
    }
}

namespace {

// Jobs a batch holds: enough to be worth a hand-over, few enough that the helpers share
// a window's values evenly. A batch has room for a whole row more.
constexpr size_t BATCH_SIZE = 8192;
constexpr size_t BATCH_CAPACITY = BATCH_SIZE + MAX_COLUMNS;
// Jobs waiting for a helper, at most, before the caller masks some itself: a bound on
// the memory they take however small the values.
constexpr size_t WAITING_JOBS_MAX = 1 << 17;

}  // namespace

struct mask_worker_pool {
    std::mutex m;
    std::condition_variable work;      // a batch waits, or the pool stops
    std::condition_variable turn_changed;
    std::condition_variable finished;  // a batch is masked
    std::vector<std::thread> threads;
    std::deque<mask_batch> waiting;
    size_t waiting_jobs = 0;
    std::vector<mask_batch> spare;  // masked batches, for reuse
    uint64_t submitted = 0;         // batches handed over so far
    uint64_t turn = 0;              // the next batch to take its generator states
    uint64_t state = 0;             // the generator's state in front of that batch
    uint64_t done_below = 0;        // every batch numbered below is masked
    std::vector<uint64_t> done_early;  // masked batches numbered above done_below
    bool stop = false;
    // Threads asleep on each condition: a wake-up costs a system call, spent only when
    // somebody waits.
    int idle = 0;
    int turn_waiters = 0;
    int done_waiters = 0;
};

namespace {

// The batch's generator states from `state` on, in order; values whose draws are not
// known beforehand are masked here. The state behind the batch.
uint64_t take_states(const mask_settings& ms, mask_batch& b, uint64_t state)
{
    for (size_t i = 0; i < b.count; ++i) {
        mask_job& j = b.jobs[i];
        if (j.kind == mask_job_kind::in_order) {
            mask_random rng{state};
            mask_value(ms, *j.rule, j.target, j.bytes, j.length, &rng);
            state = rng.state;
            j.kind = mask_job_kind::done;
        } else {
            j.state = state;
            mask_random rng{state};
            mask_random_skip(&rng, j.draws);
            state = rng.state;
        }
    }
    return state;
}

void wait_turn(mask_worker_pool& pool, std::unique_lock<std::mutex>& lock)
{
    ++pool.turn_waiters;
    pool.turn_changed.wait(lock);
    --pool.turn_waiters;
}

// Under the lock: batch `seq` is masked; its storage goes back for reuse.
void batch_done(mask_worker_pool& pool, mask_batch&& b)
{
    if (b.seq == pool.done_below) {
        ++pool.done_below;
        // Batches finish out of order: the mark moves over those finished early.
        for (;;) {
            auto it = std::find(pool.done_early.begin(), pool.done_early.end(), pool.done_below);
            if (it == pool.done_early.end()) break;
            *it = pool.done_early.back();
            pool.done_early.pop_back();
            ++pool.done_below;
        }
    } else {
        pool.done_early.push_back(b.seq);
    }
    b.count = 0;
    pool.spare.push_back(std::move(b));
    if (pool.done_waiters > 0) pool.finished.notify_all();
}

// Under the lock, with a batch waiting: takes the oldest one through its three steps on
// this thread. Batches are taken in order, so the one before it is already under way
// and its turn comes.
void mask_oldest(mask_worker_pool& pool, const mask_settings& ms, std::unique_lock<std::mutex>& lock)
{
    mask_batch b = std::move(pool.waiting.front());
    pool.waiting.pop_front();
    pool.waiting_jobs -= b.count;
    lock.unlock();
    for (size_t i = 0; i < b.count; ++i) mask_plan_job(&b.jobs[i]);
    lock.lock();
    while (pool.turn != b.seq) wait_turn(pool, lock);
    uint64_t state = pool.state;
    lock.unlock();
    state = take_states(ms, b, state);
    lock.lock();
    pool.state = state;
    ++pool.turn;
    if (pool.turn_waiters > 0) pool.turn_changed.notify_all();
    lock.unlock();
    for (size_t i = 0; i < b.count; ++i) mask_run_job(ms, b.jobs[i]);
    lock.lock();
    batch_done(pool, std::move(b));
}

void helper_loop(mask_worker_pool* pool, const mask_settings* ms)
{
    std::unique_lock<std::mutex> lock(pool->m);
    for (;;) {
        while (!pool->stop && pool->waiting.empty()) {
            ++pool->idle;
            pool->work.wait(lock);
            --pool->idle;
        }
        if (pool->waiting.empty()) return;
        mask_oldest(*pool, *ms, lock);
    }
}

}  // namespace

mask_workers::mask_workers(const mask_settings& ms, int threads) : ms_(ms), pool_(std::make_unique<mask_worker_pool>())
{
    for (int i = 0; i < threads; ++i) pool_->threads.emplace_back(helper_loop, pool_.get(), &ms_);
}

mask_workers::~mask_workers()
{
    drain();
    {
        std::lock_guard<std::mutex> lock(pool_->m);
        pool_->stop = true;
    }
    pool_->work.notify_all();
    for (std::thread& t : pool_->threads) t.join();
}

size_t mask_workers::batch_size() { return BATCH_SIZE; }

mask_batch mask_workers::take_batch()
{
    mask_batch b;
    {
        std::lock_guard<std::mutex> lock(pool_->m);
        if (!pool_->spare.empty()) {
            b = std::move(pool_->spare.back());
            pool_->spare.pop_back();
        }
    }
    if (b.capacity == 0) {
        b.jobs = std::make_unique_for_overwrite<mask_job[]>(BATCH_CAPACITY);
        b.capacity = BATCH_CAPACITY;
    }
    b.count = 0;
    return b;
}

void mask_workers::set_generator(uint64_t state)
{
    std::lock_guard<std::mutex> lock(pool_->m);
    pool_->state = state;
}

void mask_workers::submit(mask_batch&& batch)
{
    mask_worker_pool& pool = *pool_;
    std::unique_lock<std::mutex> lock(pool.m);
    // The helpers lag behind (or there are none): the caller lends a hand instead of
    // piling up more.
    while (!pool.waiting.empty() && (pool.threads.empty() || pool.waiting_jobs + batch.count > WAITING_JOBS_MAX)) {
        mask_oldest(pool, ms_, lock);
    }
    batch.seq = pool.submitted++;
    pool.waiting_jobs += batch.count;
    pool.waiting.push_back(std::move(batch));
    if (pool.threads.empty()) {
        mask_oldest(pool, ms_, lock);
    } else if (pool.idle > 0) {
        pool.work.notify_one();
    }
}

uint64_t mask_workers::generator()
{
    mask_worker_pool& pool = *pool_;
    std::unique_lock<std::mutex> lock(pool.m);
    while (pool.turn < pool.submitted) {
        if (!pool.waiting.empty()) {
            mask_oldest(pool, ms_, lock);
        } else {
            wait_turn(pool, lock);
        }
    }
    return pool.state;
}

uint64_t mask_workers::mark()
{
    std::lock_guard<std::mutex> lock(pool_->m);
    return pool_->submitted;
}

void mask_workers::wait(uint64_t mark)
{
    mask_worker_pool& pool = *pool_;
    std::unique_lock<std::mutex> lock(pool.m);
    // A waiting thread masks waiting batches too: it has nothing better to do.
    while (pool.done_below < mark) {
        if (!pool.waiting.empty() && pool.waiting.front().seq < mark) {
            mask_oldest(pool, ms_, lock);
        } else {
            ++pool.done_waiters;
            pool.finished.wait(lock);
            --pool.done_waiters;
        }
    }
}

int mask_worker_threads()
{
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 2 ? static_cast<int>(std::min(cores - 2, 3u)) : 0;
}
