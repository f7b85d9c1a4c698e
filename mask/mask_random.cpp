/*
 * Stores the seed unchanged as the state the draws advance from.
 */
#include "mask/mask_random.h"

void mask_random_seed(mask_random* rng, uint64_t seed) { rng->state = seed; }


