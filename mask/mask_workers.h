// Threads that mask values handed over in batches. The generator's draws are a counter
// (SplitMix64): a value whose number of draws is known from its bytes alone gets the
// state it would have met in dump order, so values masked side by side come out as
// they would one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "mask/mask_settings.h"
#include "mask/mask_value.h"

struct mask_job {
    uint8_t* bytes;
    size_t length;
    const mask_rule* rule;
    mask_target target;
    uint64_t state;  // the generator's state in front of this value
};

// The draws a value takes, known from its bytes, when masking it by the rule draws a
// number fixed by them: text without RANDOM takes none, ASCII text under RANDOM one a
// character. False for anything else (such a value is masked in place, in order).
bool mask_known_draws(const mask_rule& rule, const mask_target& t, const uint8_t* bytes, size_t n, uint64_t* draws);

struct mask_worker_pool;

class mask_workers {
public:
    // `threads` helpers besides the calling thread; 0 masks every batch on the caller.
    mask_workers(const mask_settings& ms, int threads);
    mask_workers(const mask_workers&) = delete;
    mask_workers& operator=(const mask_workers&) = delete;
    ~mask_workers();

    // Masks every job of the batch and returns once all are done.
    void run(const std::vector<mask_job>& jobs);

private:
    const mask_settings& ms_;
    std::unique_ptr<mask_worker_pool> pool_;
};

// Helpers a walk may use on this machine: the cores beyond the walk and the writer, at
// most three.
int mask_worker_threads();
