/*
 * Gathers the columns a rule can mask, with a sample of each from the table's first row, and
 * formats them for printing. mask_listing_add() first appends a table's entries, then has the Data
 * Pump reader deliver one row through a temporary row writer, and finally fills in the samples.
 * The row travels through a file-level pointer that is set only during that parse, so two reads
 * must not overlap. mask_listing_text() then works from the finished entries alone.
 */
#include "mask/mask_listing.h"

#include <cstdio>
#include <cstring>

#include "core/console_text.h"
#include "core/keyword_tokenizer.h"
#include "datapump/expdp_data.h"
#include "values/charset_convert.h"
#include "values/value.h"

namespace {

// The first row's texts; the row writer has no context of its own.
std::vector<std::string>* first_row = nullptr;

// Pushes one text per column, an empty one for null, so that an index into the row stays the
// column's index. Returning RTN_MAXROWS ends the read after one row, and read_first_row() does not
// count it as a failure.
int take_first_row(const option*, dump*, table*, record* rec)
{
    for (int i = 0; i < rec->column_ct; ++i) {
        const value& v = rec->values[i];
        first_row->push_back(v.type == VAL_NULL || v.text == nullptr ? "" : v.text);
    }
    return RTN_MAXROWS;
}

bool listed(int type)
{
    switch (type) {
    case COL_CHAR: case COL_NCHAR: case COL_VARCHAR: case COL_NVARCHAR:
    case COL_NUMBER: case COL_FLOAT:
    case COL_DATE: case COL_TIMESTAMP: case COL_TIMESTAMP_TZ: case COL_TIMESTAMP_LOCAL_TZ:
    case COL_BLOB: case COL_CLOB: case COL_NCLOB:
        return true;
    default:
        return false;
    }
}

// At most MASK_SAMPLE_LIMIT bytes, never half a double-byte character, on one line.
std::string cut_sample(std::string text)
{
    for (char& ch : text) {
        if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    }
    size_t end = 0;
    while (end < text.size()) {
        size_t next = end + sjis_char_length(text.data(), text.size(), end);
        // A character is taken whole or not at all: after 99 bytes a double-byte one would end at
        // 101, so the cut falls at 99.
        if (next > MASK_SAMPLE_LIMIT) break;
        end = next;
    }
    return text.substr(0, end);
}

int read_first_row(option* opt, FILE* fp, int64_t* position, table* tbl, std::vector<std::string>* row)
{
    int out_mode = opt->out_mode;
    int run_mode = opt->run_mode;
    auto* writer = opt->out->row_writer;
    // The values are wanted as text, as the converter takes them.
    opt->run_mode = RUN_MODE_CONVERT;
    opt->out_mode = OUT_MODE_FIRST;
    opt->out->row_writer = take_first_row;
    first_row = row;
    dump dp{};
    int rc = e2c_parse_expdp_data(opt, fp, position, tbl, &dp);
    first_row = nullptr;
    // The borrowed modes and writer go back before the result is tested, so the failure return
    // leaves `opt` restored too.
    opt->out_mode = out_mode;
    opt->run_mode = run_mode;
    opt->out->row_writer = writer;
    if (rc == RTN_READ || rc == RTN_SEEK) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイル読み込みエラー (\"%s\")", path_for_message(opt->dump_file).c_str());
        return RTN_READ;
    }
    // A first row the reader cannot decode leaves the samples empty: the listing is about
    // the columns.
    opt->out->message[0] = '\0';
    return RTN_OK;
}

}  // namespace

int mask_listing_add(mask_listing* listing, option* opt, FILE* fp, int64_t* position, table* tbl)
{
    size_t first = listing->entries.size();
    // The limit counts entries over all tables, so it can stop in the middle of a table's columns.
    for (int c = 0; c < tbl->column_ct && listing->entries.size() < MASK_LISTING_LIMIT; ++c) {
        const column& col = tbl->columns[c];
        if (listed(col.type)) listing->entries.push_back({tbl->name, col.name, col.type_text, "", c});
    }
    // With nothing added no row is read, and *position stays where it was.
    if (listing->entries.size() == first) return RTN_OK;
    std::vector<std::string> row;
    int rc = read_first_row(opt, fp, position, tbl, &row);
    if (rc != RTN_OK) return rc;
    for (size_t e = first; e < listing->entries.size(); ++e) {
        mask_listing_entry& entry = listing->entries[e];
        int c = entry.index;
        int type = tbl->columns[c].type;
        // LOB columns get a fixed label whatever the row holds, null included.
        if (type == COL_BLOB) {
            entry.sample = "【BLOB】";
        } else if (type == COL_CLOB || type == COL_NCLOB) {
            entry.sample = "【CLOB】";
        } else {
            // If the row could not be decoded there may be no text for this column, and the sample
            // stays empty.
            std::string text = static_cast<size_t>(c) < row.size() ? row[static_cast<size_t>(c)] : "";
            bool is_text = type == COL_CHAR || type == COL_NCHAR || type == COL_VARCHAR || type == COL_NVARCHAR;
            // Converted before the cut, because cut_sample() measures characters as Shift-JIS.
            if (is_text) qln_convert_charset(tbl->columns[c].charset_id, CS_SJIS, text);
            entry.sample = cut_sample(text);
        }
    }
    return RTN_OK;
}

std::string mask_listing_text(const mask_listing& listing)
{
    std::string text;
    const std::string* last = nullptr;
    for (const mask_listing_entry& e : listing.entries) {
        char line[4 * NAME_SIZE + MASK_SAMPLE_LIMIT + 16];
        // A heading is due when the name differs from the previous entry's, which works because a
        // table's entries were added together.
        if (last == nullptr || *last != e.table) {
            std::snprintf(line, sizeof line, "\n[ %s ]\n\n", e.table.c_str());
            text += line;
        }
        last = &e.table;
        std::snprintf(line, sizeof line, "%-30s %-30s %-30s %s\n", e.column.c_str(), e.type_text.c_str(),
                      e.table.c_str(), e.sample.c_str());
        text += line;
    }
    return text;
}
