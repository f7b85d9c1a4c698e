/*
 * Prints a snapshot of the decoding state as plain text, for reading after a row has failed. The
 * gated entry point picks the output stream and passes it to the stream version, which prints the
 * table, the dump state, the options and the row bytes in that order. The debug switch is tested
 * only in the gated one, so calling the stream version directly prints regardless.
 */
#include "core/diagnostics.h"

#include <cstdlib>

namespace {

void print_table(FILE* out, const table* tbl)
{
    std::fprintf(out, "CURRENT SCHEMA:TABLENAME %s:%s -----------------------------------------------\n",
                 tbl->owner, tbl->name);
    // The second bound keeps the loop within MAX_COLUMNS even when column_ct itself is damaged,
    // which is possible in the states this dump is meant for.
    for (int i = 0; i < tbl->column_ct && i < MAX_COLUMNS; ++i) {
        const column& c = tbl->columns[i];
        std::fprintf(out, "[%d] %s %s type=%d length=%d precision=%d scale=%d\n", i, c.name, c.type_text,
                     c.type, c.length, c.precision, c.scale);
    }
    std::fprintf(out, "charset     = %d\n", tbl->charset);
    std::fprintf(out, "nls_charset = %d\n", tbl->nls_charset);
    // The printed label differs from the field: long_ct shows lob_column_ct.
    std::fprintf(out, "long_ct     = %d\n", tbl->lob_column_ct);
    std::fprintf(out, "is_long_taw = %d\n", tbl->is_long_taw);
    std::fprintf(out, "record_ct   = %lld\n", static_cast<long long>(tbl->record_ct));
}

void print_dump(FILE* out, const dump* dp)
{
    // Pairs each label with its value so one loop can print them all alike. A new int field of the
    // dump state needs only another pair here.
    const struct {
        const char* name;
        int value;
    } fields[] = {
        {"env_charset", dp->env_charset}, {"tbl_charset", dp->tbl_charset},
        {"nls_charset", dp->nls_charset}, {"out_charset", dp->out_charset},
        {"step", dp->step}, {"data_step", dp->data_step},
        {"col_ct", dp->col_ct}, {"lob_col_ct", dp->lob_col_ct},
        {"record_length", dp->record_length}, {"lob_length", dp->lob_length},
        {"is_column_num", dp->is_column_num}, {"is_last_chunk", dp->is_last_chunk},
        {"is_end_lob", dp->is_end_lob}, {"is_end_record", dp->is_end_record},
        {"is_exists_lob", dp->is_exists_lob}, {"is_find_table", dp->is_find_table},
    };
    for (const auto& f : fields) {
        std::fprintf(out, "%-18s= %d\n", f.name, f.value);
    }
}

void print_options(FILE* out, const option* opt)
{
    std::fprintf(out, "OPTION VARIABLE -----------------------------------------------------------\n");
    std::fprintf(out, "run_mode          = %d\n", opt->run_mode);
    std::fprintf(out, "out_mode          = %d\n", opt->out_mode);
    std::fprintf(out, "out_method        = %d\n", opt->out_method);
    std::fprintf(out, "raw_length        = %d\n", opt->raw_length);
    std::fprintf(out, "is_thumbnail      = %d\n", opt->is_thumbnail);
}

// Tests for printable ASCII by number, so the result does not depend on the locale. Of the bytes
// of a multi-byte character, those outside the range appear as dots: 0x83 0x41 shows as ".A".
bool is_shown(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

// 16 bytes a line; the last line shows 16 bytes even when the length ends inside it.
void print_row(FILE* out, const unsigned char* row, int length)
{
    std::fprintf(out, "CURRENT REOCRD DUMP -------------------------------------------------------\n");
    // A null row leaves just the heading, whatever the length says.
    if (row == nullptr) {
        return;
    }
    // For a length of 20 this prints lines at 00000000 and 00000010 and reads bytes 0 to 31. A
    // length of zero or less prints no lines.
    for (int at = 0; at < length; at += 16) {
        std::fprintf(out, "%08x: ", at);
        for (int i = 0; i < 16; ++i) {
            std::fprintf(out, "%02x ", row[at + i]);
        }
        std::fputc(' ', out);
        for (int i = 0; i < 16; ++i) {
            unsigned char c = row[at + i];
            std::fputc(is_shown(c) ? c : '.', out);
        }
        std::fputc('\n', out);
    }
}

}  // namespace

// Only row may be null here; tbl, dp and opt are read without a check.
void e2c_state_dump_to(FILE* out, const char* position, const option* opt, const dump* dp,
                       const table* tbl, const unsigned char* row, int length)
{
    std::fprintf(out, "POSITION %s\n", position);
    std::fprintf(out, "MESSAGE  %s\n", tbl->message);
    print_table(out, tbl);
    std::fprintf(out, "CURRENT DDL ---------------------------------------------------------------\n");
    std::fprintf(out, "CURRENT VARIABLE ----------------------------------------------------------\n");
    print_dump(out, dp);
    print_options(out, opt);
    print_row(out, row, length);
}

int e2c_state_dump(const char* position, const option* opt, const dump* dp, const table* tbl,
                   const unsigned char* row, int length)
{
    if (opt->is_debug == 0) {
        return RTN_OK;
    }
    const char* path = std::getenv("QLV_DEBUG_LOG");
    // Append mode keeps the dumps of earlier failures. If the variable is unset or the file cannot
    // be opened, log stays null and the dump goes to standard error.
    FILE* log = path != nullptr ? std::fopen(path, "a") : nullptr;
    e2c_state_dump_to(log != nullptr ? log : stderr, position, opt, dp, tbl, row, length);
    if (log != nullptr) {
        // Closing after each dump gets the text to the file before the run goes on. Standard error
        // is flushed instead, as it must stay open.
        std::fclose(log);
    } else {
        std::fflush(stderr);
    }
    return RTN_OK;
}
