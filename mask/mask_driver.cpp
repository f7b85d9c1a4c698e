#include "mask/mask_driver.h"

#include <cstdio>

// The pass needs each value's place in the rows, which the dump reader does not hand on
// yet: until it does, the filter stops here instead of writing an unmasked copy.
int mask_run(option* opt, const mask_settings* ms, mask_random* rng)
{
    std::snprintf(opt->message, sizeof opt->message,
                  "ERROR: このリリースのquilmaskはダンプファイルの書き換えにまだ対応していません。");
    return RTN_UNSUPPORTED;
}
