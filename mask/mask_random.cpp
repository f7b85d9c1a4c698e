#include "mask/mask_random.h"

void mask_random_seed(mask_random* rng, uint64_t seed) { rng->state = seed; }

int mask_random_next(mask_random* rng)
{
    // SplitMix64: every seed, 0 included, gives a well-spread sequence; the top 15 bits
    // of each output are the draw.
    rng->state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = rng->state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<int>(z >> 49);
}

int mask_random_below(mask_random* rng, int n) { return mask_random_next(rng) * n / 32768; }
