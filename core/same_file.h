// Outputs that are the dump itself. Writing to one would empty the dump before it is read
// (or grow it while it is read), so every output is compared with the dump by device and
// inode before it is opened for writing: any spelling of the same file (a link, "./",
// "dir/../", another case of a name on a case-blind file system) is caught.
#pragma once

#include <cstdio>
#include <string>

#include "core/records.h"

// RTN_OK when the file-system path `native` names no file yet, or another file than
// opt->dump_file; otherwise RTN_OPEN with the message in opt->out->message.
int refuse_dump_as_output(const option* opt, const std::string& native);

// The same for a stream already open, such as standard output redirected onto the dump.
int refuse_dump_as_stream(const option* opt, FILE* fp);
