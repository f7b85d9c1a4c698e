#include "apps/run_driver.h"

#include <cstdio>

#include "classic/classic_driver.h"
#include "writers/csv_writer.h"

int run_driver(option* opt, catalogue* cat)
{
    bind_row_writer(opt);
    if (opt->dump_kind == DUMP_KIND_CLASSIC || opt->dump_kind == DUMP_KIND_CLASSIC_DIRECT) {
        return classic_convert(opt, cat);
    }
    // The Data Pump reader lands later; until then the run says so instead of pretending.
    std::snprintf(opt->message, sizeof opt->message, "ERROR: Data Pumpダンプの変換はまだ実装されていません。(%s)",
                  opt->dump_file);
    return RTN_ERROR;
}
