// The filter's own pseudo-random generator. Draws are 15 bits (0 to 32767) and are scaled
// as floor(g * N / 32768), so a run seeded with the same number masks the same way.
#pragma once

#include <cstdint>

struct mask_random {
    uint64_t state;
};

void mask_random_seed(mask_random* rng, uint64_t seed);

// The next draw g, 0 to 32767.
int mask_random_next(mask_random* rng);

// r(n): a whole number from 0 to n-1 (n from 1 to 32768), from one fresh draw.
int mask_random_below(mask_random* rng, int n);
