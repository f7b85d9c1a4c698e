#include "pictures/jpeg_errors.h"

namespace {

[[noreturn]] void jump_back(j_common_ptr cinfo)
{
    // The frames skipped are libjpeg's own (C); the caller's frame holds no object that would
    // need a destructor between its setjmp and here.
    std::longjmp(reinterpret_cast<qln_jpeg_errors*>(cinfo->err)->jump, 1);
}

void keep_quiet(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* qln_jpeg_errors_setup(qln_jpeg_errors& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = jump_back;
    manager->output_message = keep_quiet;
    return manager;
}
