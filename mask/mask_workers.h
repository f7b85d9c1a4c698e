// Threads that mask values handed over in batches, while the caller goes on finding the
// next values. The generator's draws are a counter (SplitMix64): a value whose number
// of draws is known from its bytes alone gets the state it would have met in dump order,
// so values masked side by side come out as they would one after the other.
//
// A batch goes through three steps: its values are sized up (any thread), the batches
// take their generator states in the order they were handed over (one thread at a time;
// values whose draws their bytes do not tell are masked right there), then the rest are
// masked (any thread). The copier's writer waits for the batches that touch a window
// before it writes the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "mask/mask_copier.h"
#include "mask/mask_random.h"
#include "mask/mask_settings.h"
#include "mask/mask_value.h"

// How a job's bytes are masked.
enum class mask_job_kind : uint8_t {
    value,         // mask_value by the rule, from the job's state
    random_ascii,  // RANDOM over one-byte characters only: one draw a byte, no scan
    in_order,      // draws not known beforehand: masked when the batch takes its states
    done,          // masked already
};

struct mask_job {
    uint8_t* bytes;
    const mask_rule* rule;
    mask_target target;
    uint64_t state;   // the generator's state in front of this value
    uint32_t length;  // for random_ascii, the bytes to replace (a CHAR's blanks left out)
    uint32_t draws;
    mask_job_kind kind;
};

// The draws a value takes, known from its bytes, when masking it by the rule draws a
// number fixed by them: text without RANDOM takes none, ASCII text under RANDOM one a
// character. False for anything else (such a value is masked in order).
bool mask_known_draws(const mask_rule& rule, const mask_target& t, const uint8_t* bytes, size_t n, uint64_t* draws);

// Sizes up a job whose bytes, length, rule and target are set: its kind and draws.
void mask_plan_job(mask_job* job);

// Masks one job where it stands, from its state.
void mask_run_job(const mask_settings& ms, const mask_job& job);

// Values found one after the other, to be masked as if in that order.
struct mask_batch {
    std::unique_ptr<mask_job[]> jobs;
    size_t count = 0;
    size_t capacity = 0;
    uint64_t seq = 0;  // place among the batches handed over
};

struct mask_worker_pool;

class mask_workers final : public mask_copier_fence {
public:
    // `threads` helpers besides the calling thread; 0 masks every batch on the caller.
    mask_workers(const mask_settings& ms, int threads);
    mask_workers(const mask_workers&) = delete;
    mask_workers& operator=(const mask_workers&) = delete;
    ~mask_workers();  // masks what is left first

    // An empty batch with room for batch_size() jobs and a row's worth more.
    mask_batch take_batch();
    static size_t batch_size();

    // The generator's state in front of the next batch handed over. Only between batches:
    // call generator() first when any were handed over.
    void set_generator(uint64_t state);

    // Hands a batch over and returns; its jobs are masked by the time wait() passes the
    // mark() taken after this call. With no helper, or too many jobs waiting, the caller
    // masks a batch itself first.
    void submit(mask_batch&& batch);

    // Waits until every batch handed over has taken its draws: the generator's state
    // behind them.
    uint64_t generator();

    uint64_t mark() override;
    void wait(uint64_t mark) override;
    // Every batch handed over is masked.
    void drain() { wait(mark()); }

private:
    const mask_settings& ms_;
    std::unique_ptr<mask_worker_pool> pool_;
};

// Helpers a walk may use on this machine: the cores beyond the walk and the writer, at
// most three.
int mask_worker_threads();
