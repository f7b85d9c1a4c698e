// libjpeg's default error handler ends the program; ours jumps back to the caller, which then
// returns a result code, and keeps warnings about damaged data off the console.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

struct qln_jpeg_errors {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it leads back here
    std::jmp_buf jump;
};

// Fills `errors` and returns the manager to put into a libjpeg object's `err`. The caller
// sets `jump` with setjmp before its first libjpeg call.
jpeg_error_mgr* qln_jpeg_errors_setup(qln_jpeg_errors& errors);
