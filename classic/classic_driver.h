// The classic export driver: converts, lists or extracts LOB files from a classic dump
// (dump_kind 10) as the options ask.
#pragma once

#include "core/records.h"

// Opens the outputs, parses the header and walks the dump named by opt->dump_file.
// Rows go to opt->out->row_writer; the listing (out_mode 3) is printed to standard output
// and left in `cat`. Returns RTN_OK, RTN_NOTFOUND when the selected table is missing,
// or a failure code; the message for the user is in opt->out->message.
int classic_convert(option* opt, catalogue* cat);
