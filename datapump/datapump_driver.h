// The Data Pump driver: converts, lists or extracts LOB files from a Data Pump dump
// (dump_kind 0) as the options ask.
#pragma once

#include "core/records.h"

// Scans the dump named by opt->dump_file block by block, reads each table's metadata
// and hands the selected tables' rows to opt->out->row_writer (or the LOB file writer). With
// LIST=Y (out_mode 3) the listing is printed to standard output and left in `cat`.
// Returns RTN_OK, RTN_NOTFOUND when nothing selected was found, or a failure code with
// the user's message in opt->out->message.
int datapump_convert(option* opt, catalogue* cat);
