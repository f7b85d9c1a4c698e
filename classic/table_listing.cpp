/*
 * Fills in missing row counts in a catalogue and turns it into the printed listing. Both jobs rely
 * on the order of entries: a table stands directly before its partitions, a partition before its
 * subpartitions. The text shows the counts as they stand, so the summing must come first.
 */
#include "classic/table_listing.h"

#include <cstdio>

#include "core/damaged_tables.h"

namespace {

constexpr size_t NAME_COLUMN_WIDTH = 34;

// Each run of entries of at least `kind` that starts with `kind` adds up into the entry
// in front of it, when that entry has no rows of its own.
void sum_runs(catalogue* cat, int kind)
{
    // Starts at 1, as a run adds into the entry before it.
    int i = 1;
    while (i < cat->entry_ct) {
        if (cat->entries[i].kind != kind) {
            ++i;
            continue;
        }
        catalogue_entry& owner = cat->entries[i - 1];
        uint64_t sum = 0;
        while (i < cat->entry_ct && cat->entries[i].kind >= kind) {
            sum += cat->entries[i].rows;
            ++i;
        }
        if (owner.rows == 0) {
            owner.rows = sum;
        }
    }
}

void append_format(std::string& out, const char* format, const char* a, const char* b,
                   unsigned long long rows)
{
    char line[512];
    std::snprintf(line, sizeof line, format, a, b, rows);
    out += line;
}

void append_columns(std::string& out, const catalogue_entry& e)
{
    if (e.columns == nullptr) {
        return;
    }
    for (int i = 0; i < e.column_ct; ++i) {
        std::string name = e.columns[i].name;
        // A name of 30 bytes gets 4 spaces; one of 34 or more still gets one.
        size_t pad = name.size() < NAME_COLUMN_WIDTH ? NAME_COLUMN_WIDTH - name.size() : 1;
        out += "    " + name + std::string(pad, ' ') + e.columns[i].type_text + "\n";
    }
}

const char* kind_word(const catalogue* cat)
{
    bool partitions = false;
    for (int i = 0; i < cat->entry_ct; ++i) {
        if (cat->entries[i].kind == CAT_SUBPARTITION) {
            return "テーブル(パーティション/サブパーティション)";
        }
        // Only remembered, since a later subpartition changes the answer.
        partitions = partitions || cat->entries[i].kind == CAT_PARTITION;
    }
    return partitions ? "テーブル(パーティション)" : "テーブル";
}

}  // namespace

void listing_sum_partitions(catalogue* cat)
{
    // Partitions go first, while empty ones still count 0: with subpartitions of 3 and 4 rows
    // under such a partition, the table gets 7. The other order would fill the partition first and
    // give the table 14.
    sum_runs(cat, CAT_PARTITION);
    sum_runs(cat, CAT_SUBPARTITION);
}

std::string listing_text(const catalogue* cat, bool damaged)
{
    std::string out;
    for (int i = 0; i < cat->entry_ct; ++i) {
        const catalogue_entry& e = cat->entries[i];
        auto rows = static_cast<unsigned long long>(e.rows);
        if (e.kind == CAT_PARTITION) {
            // The name's first byte is not printed, nor a subpartition's first two.
            append_format(out, "    パーティション=%s%s 件数=%llu", e.name + 1, "", rows);
        } else if (e.kind == CAT_SUBPARTITION) {
            append_format(out, "        サブパーティション=%s%s 件数=%llu", e.name + 2, "", rows);
        } else {
            append_format(out, "\nユーザ=%s テーブル=%s 件数=%llu", e.owner, e.name, rows);
        }
        out += listing_damage_mark(e);
        out += "\n";
        if (e.kind != CAT_PARTITION && e.kind != CAT_SUBPARTITION) {
            append_columns(out, e);
        }
    }
    out += listing_last_line(cat, kind_word(cat), damaged);
    return out;
}
