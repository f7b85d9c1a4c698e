// The filter's own pseudo-random generator. Draws are 15 bits (0 to 32767) and are scaled
// as floor(g * N / 32768), so a run seeded with the same number masks the same way.
#pragma once

#include <cstdint>

struct mask_random {
    uint64_t state;
};

// What each draw adds to the state: the state after k draws is the seed plus k steps.
constexpr uint64_t MASK_RANDOM_STEP = 0x9E3779B97F4A7C15ULL;

void mask_random_seed(mask_random* rng, uint64_t seed);

// The next draw g, 0 to 32767. Inline: RANDOM draws once for every masked character.
inline int mask_random_next(mask_random* rng)
{
    // SplitMix64: every seed, 0 included, gives a well-spread sequence; the top 15 bits
    // of each output are the draw.
    rng->state += MASK_RANDOM_STEP;
    uint64_t z = rng->state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    // SplitMix64 ends with z ^= z >> 31, which leaves the top 33 bits alone: the draw is
    // taken without it.
    return static_cast<int>(z >> 49);
}

// r(n): a whole number from 0 to n-1 (n from 1 to 32768), from one fresh draw.
inline int mask_random_below(mask_random* rng, int n)
{
    // Both factors are non-negative and the product stays below 2^30: a shift divides.
    return static_cast<int>(static_cast<uint32_t>(mask_random_next(rng)) * static_cast<uint32_t>(n) >> 15);
}

// Moves the generator past `draws` draws at once.
inline void mask_random_skip(mask_random* rng, uint64_t draws) { rng->state += draws * MASK_RANDOM_STEP; }
