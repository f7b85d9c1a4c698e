/*
 * Fills an option record with its defaults, owns its three allocations and resizes the partition
 * list. Setup comes first, since resizing reallocates the list it made, and teardown comes last.
 * Setup also calls teardown itself when an allocation fails, so a failed record holds no memory.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/records.h"

int option_setup(option* opt)
{
    // Drops any pointers already in the record, so a record in use must go through option_teardown
    // first.
    std::memset(opt, 0, sizeof *opt);
    opt->run_mode = RUN_MODE_CONVERT;
    opt->out_mode = OUT_MODE_FIRST;
    opt->dump_kind = DUMP_KIND_NONE;
    opt->select_mode = SELECT_NONE;
    opt->out_method = OUT_METHOD_TEXT;
    opt->sql_dialect = SQL_ORACLE;
    opt->out_charset = CS_SJIS;
    opt->date_format = 0;
    std::strcpy(opt->date_format_text, "%04d/%02d/%02d %d:%02d:%02d");
    opt->is_launch_excel = FLAG_YES;
    opt->is_header = FLAG_YES;
    opt->is_type_row = FLAG_NO;
    opt->is_thumbnail = FLAG_YES;
    opt->is_all_unlimited = FLAG_NO;
    opt->thumbnail_size = 0;
    opt->raw_length = 256;
    std::strcpy(opt->lob_file_extension, "lob");
    opt->delimiter = ',';
    opt->is_bom = FLAG_NO;
    opt->threads = 0;
    // With its terminating null this fills all three bytes of record_end.
    std::strcpy(opt->record_end, "\r\n");
    opt->max_rows = -1;
    opt->is_debug = 0;

    // Sized to what is selected: TABLE= names one table, PARTITION= grows its list
    // (option_select_partitions). Each list keeps one cleared entry while none is selected,
    // so that a reader may read the first.
    opt->selected_tables = static_cast<selected_table*>(std::calloc(1, sizeof(selected_table)));
    opt->selected_partitions = static_cast<selected_partition*>(std::calloc(1, sizeof(selected_partition)));
    opt->out = new (std::nothrow) output_sink{};
    if (opt->selected_tables == nullptr || opt->selected_partitions == nullptr || opt->out == nullptr) {
        option_teardown(opt);
        return RTN_NOMEMORY;
    }
    opt->out->stream = stdout;
    opt->out->lob_column_idx = -1;
    return RTN_OK;
}

int option_select_partitions(option* opt, int32_t count)
{
    if (count < 0 || count > MAX_SELECTIONS) return RTN_INVALID;
    // Going from 3 entries to 5 keeps 3 and clears 2; going to 0 keeps none, but size stays 1 and
    // that one entry is cleared.
    const size_t keep = static_cast<size_t>(std::clamp(opt->selected_partition_ct, 0, count));
    const size_t size = static_cast<size_t>(std::max(count, 1));
    auto* list = static_cast<selected_partition*>(std::realloc(opt->selected_partitions, size * sizeof(selected_partition)));
    // A failed realloc leaves the old block alone, and opt still points to it with its old count.
    if (list == nullptr) return RTN_NOMEMORY;
    std::memset(list + keep, 0, (size - keep) * sizeof(selected_partition));
    opt->selected_partitions = list;
    opt->selected_partition_ct = count;
    return RTN_OK;
}

void option_teardown(option* opt)
{
    std::free(opt->selected_tables);
    std::free(opt->selected_partitions);
    // After a failed setup out may be null, while free() accepts null lists.
    if (opt->out != nullptr) {
        std::free(opt->out->lob_buffer);
    }
    delete opt->out;
    // Null pointers make a second teardown harmless.
    opt->selected_tables = nullptr;
    opt->selected_partitions = nullptr;
    opt->out = nullptr;
}
