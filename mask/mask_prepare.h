// What the filter settles before it opens anything for writing: that the input is a Data
// Pump dump it can rewrite, and where the masked dump goes.
#pragma once

#include <string>

#include "core/records.h"

// The default name of the masked dump, written beside the input.
constexpr const char* MASK_DEFAULT_OUTPUT = "mask_expdp.dmp";

// Switches diagnostics on when the environment variable QLM_DEBUG is set (to any value).
void mask_apply_environment(option* opt);

// The masked dump's path: OUT_FILE when given, else MASK_DEFAULT_OUTPUT in the input's
// folder (everything before the input's last "/"; the current folder when there is none
// or it is the first byte).
std::string mask_output_path(const option& opt);

// Identifies the input and refuses everything but an uncompressed Data Pump dump; in a
// masking run, also fills opt->out_file and refuses an output that is the input itself
// (the same file by device and inode, whatever the name), before anything is opened for
// writing. RTN_OK, or a failure code with its message in opt->out->message.
int mask_prepare_run(option* opt);
