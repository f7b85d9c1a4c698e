// Starts the reader that fits the identified dump.
#pragma once

#include "core/records.h"

// Runs the classic or Data Pump driver for opt->dump_kind; the result is the driver's.
int run_driver(option* opt, catalogue* cat);
