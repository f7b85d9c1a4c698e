// The pass over the dump: the masked copy, the listing of maskable columns, or the run file.
#pragma once

#include "core/records.h"
#include "mask/mask_random.h"
#include "mask/mask_settings.h"

// Runs opt->out_mode over the prepared input. RTN_OK, or a failure code with its message
// in opt->out->message.
int mask_run(option* opt, const mask_settings* ms, mask_random* rng);
