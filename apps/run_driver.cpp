#include "apps/run_driver.h"

#include "classic/classic_driver.h"
#include "datapump/datapump_driver.h"
#include "writers/csv_writer.h"

int run_driver(option* opt, catalogue* cat)
{
    bind_row_writer(opt);
    if (opt->dump_kind == DUMP_KIND_DATAPUMP) return datapump_convert(opt, cat);
    return classic_convert(opt, cat);
}
