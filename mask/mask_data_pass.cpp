#include "mask/mask_data_pass.h"

// The reader does not tell value places yet: a ruled table stops the run rather than
// passing through in the clear.
int mask_data_pass(option* opt, FILE* fp, int64_t* position, table* tbl, mask_pass* pass)
{
    (void)fp;
    (void)position;
    (void)tbl;
    (void)pass;
    std::snprintf(opt->message, sizeof opt->message,
                  "ERROR: このリリースのquilmaskはダンプファイルの書き換えにまだ対応していません。");
    return RTN_UNSUPPORTED;
}
