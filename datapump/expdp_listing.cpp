// The listing of a Data Pump dump: partition names from the master rows, row counts
// summed upward, and the text the console prints.
#include <algorithm>
#include <cstdio>
#include <cstdarg>
#include <cstring>

#include "core/damaged_tables.h"
#include "datapump/expdp_listing.h"

namespace {

// Turns a flat catalogue, in which a table entry is followed by its partition entries, into a
// nested listing. expdp_name_partitions matches those entries to master rows, then
// insert_partitions rebuilds the order and sum_into_parents fills in the totals. The `parent`
// vector links the naming and inserting steps; it is indexed by entry position, so it is valid
// only until the new order is written back. expdp_listing_text changes nothing in the catalogue
// and relies on the entry order and on the prefixes set_name wrote.
constexpr size_t TYPE_COLUMN = 34;  // column names are padded to this width

void set_name(catalogue_entry& e, const char* prefix, const std::string& name)
{
    std::snprintf(e.name, sizeof e.name, "%s%s", prefix, name.c_str());
}

// Entry i (a partition) takes the first unused master row of its table with its count.
void name_one(catalogue_entry& e, const char* owner, const char* table, std::vector<expdp_master_row>& rows,
              std::vector<bool>& used, std::string* parent)
{
    // Within a table the row count is the only link between an entry and its master row, so ties
    // go by order: two partitions of 0 rows take the first and the second matching row, because
    // `used` bars a second take. Without a match the entry keeps its name and kind.
    for (size_t j = 0; j < rows.size(); ++j) {
        const expdp_master_row& m = rows[j];
        if (used[j] || m.owner != owner || m.table != table || m.completed_rows != static_cast<int64_t>(e.rows)) {
            continue;
        }
        used[j] = true;
        if (!m.subpartition.empty()) {
            e.kind = CAT_SUBPARTITION;
            set_name(e, " +", m.subpartition);
            *parent = m.partition;
        } else {
            set_name(e, "+", m.partition);
        }
        return;
    }
}

// A table or a plain partition in between also ends a group, so equal partition names in two
// tables are not merged.
bool starts_group(const catalogue* cat, const std::vector<std::string>& parent, int i)
{
    return cat->entries[i].kind == CAT_SUBPARTITION &&
           (i == 0 || cat->entries[i - 1].kind != CAT_SUBPARTITION || parent[i] != parent[i - 1]);
}

// Puts a partition entry in front of each group of subpartitions of one partition. The
// new entries are added at the end first (so that each owns its column array once),
// then the whole catalogue is put in order.
void insert_partitions(catalogue* cat, const std::vector<std::string>& parent)
{
    // Taken before entries are added, so that the loops walk only the entries `parent` has an
    // index for.
    const int listed = cat->entry_ct;
    int groups = 0;
    for (int i = 0; i < listed; ++i) groups += starts_group(cat, parent, i) ? 1 : 0;
    int added = 0;
    while (added < groups && catalogue_add_entry(cat) != nullptr) ++added;
    std::vector<catalogue_entry> out;
    int spare = listed;
    for (int i = 0; i < listed; ++i) {
        const catalogue_entry& e = cat->entries[i];
        // When an add failed the spares run out, and the remaining groups get no partition entry.
        if (starts_group(cat, parent, i) && spare < listed + added) {
            catalogue_entry p = cat->entries[spare++];
            p.kind = CAT_PARTITION;
            std::memcpy(p.owner, e.owner, sizeof p.owner);
            set_name(p, "+", parent[i]);
            if (catalogue_set_columns(&p, e.columns, e.column_ct) != RTN_OK) p.column_ct = 0;
            // A placeholder until sum_into_parents adds up the subpartitions.
            p.rows = 0;
            p.damaged = false;
            out.push_back(p);
        }
        out.push_back(e);
    }
    // Written back only now, because starts_group still reads the old neighbours during the loop.
    std::copy(out.begin(), out.end(), cat->entries);
    cat->entry_ct = static_cast<int32_t>(out.size());
}

// Each entry of `kind` - 1 (or a table entry for partitions) gets the sum of the run of
// entries of `kind` right behind it.
void sum_into_parents(catalogue* cat, int kind)
{
    for (int i = 0; i < cat->entry_ct; ++i) {
        catalogue_entry& e = cat->entries[i];
        bool parent = kind == CAT_SUBPARTITION ? e.kind == CAT_PARTITION : e.kind == CAT_PARTITIONED;
        // An entry with no children behind it keeps its own count instead of falling to 0.
        if (!parent || i + 1 >= cat->entry_ct || cat->entries[i + 1].kind < kind) continue;
        uint64_t sum = 0;
        // The run passes over deeper kinds but adds only `kind` itself: partitions of 7
        // (subpartitions 3 and 4) and 5 give 12, not 19.
        for (int j = i + 1; j < cat->entry_ct && cat->entries[j].kind >= kind; ++j) {
            if (cat->entries[j].kind == kind) sum += cat->entries[j].rows;
        }
        e.rows = sum;
    }
}

void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void append(std::string& out, const char* format, ...)
{
    // Each call's text is cut at 511 bytes.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

void append_table(std::string& out, const catalogue_entry& e)
{
    append(out, "\nユーザ=%s テーブル=%s 件数=%lld%s\n", e.owner, e.name, static_cast<long long>(e.rows),
           listing_damage_mark(e));
    for (int i = 0; i < e.column_ct; ++i) {
        size_t width = std::strlen(e.columns[i].name);
        // A 10-byte name gets 24 spaces; one of 34 bytes or more still gets one, so that name and
        // type never touch.
        std::string pad(width < TYPE_COLUMN ? TYPE_COLUMN - width : 1, ' ');
        append(out, "    %s%s%s\n", e.columns[i].name, pad.c_str(), e.columns[i].type_text);
    }
}

const char* listing_word(const catalogue* cat)
{
    bool partitions = false, subpartitions = false;
    for (int i = 0; i < cat->entry_ct; ++i) {
        partitions = partitions || cat->entries[i].kind == CAT_PARTITION;
        subpartitions = subpartitions || cat->entries[i].kind == CAT_SUBPARTITION;
    }
    if (subpartitions) return "テーブル(パーティション/サブパーティション)";
    return partitions ? "テーブル(パーティション)" : "テーブル";
}

}  // namespace

void expdp_name_partitions(catalogue* cat, std::vector<expdp_master_row> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const expdp_master_row& a, const expdp_master_row& b) { return a.process_order < b.process_order; });
    std::vector<bool> used(rows.size(), false);
    std::vector<std::string> parent(static_cast<size_t>(cat->entry_ct));
    const char* owner = "";
    const char* table = "";
    for (int i = 0; i < cat->entry_ct; ++i) {
        catalogue_entry& e = cat->entries[i];
        if (e.kind == CAT_TABLE || e.kind == CAT_PARTITIONED) {
            // These point into the catalogue's entries, which holds because this loop adds none.
            owner = e.owner;
            table = e.name;
        } else if (e.kind == CAT_PARTITION) {
            name_one(e, owner, table, rows, used, &parent[static_cast<size_t>(i)]);
        }
    }
    insert_partitions(cat, parent);
    // Subpartitions go first: the second call sums the partition totals this one fills in.
    sum_into_parents(cat, CAT_SUBPARTITION);
    sum_into_parents(cat, CAT_PARTITION);
}

std::string expdp_listing_text(const catalogue* cat, bool damaged)
{
    std::string out;
    int number = 0;
    for (int i = 0; i < cat->entry_ct; ++i) {
        const catalogue_entry& e = cat->entries[i];
        auto rows = static_cast<long long>(e.rows);
        // A partition with subpartitions is only a heading and takes no number; its subpartitions
        // are numbered instead.
        bool grouped = i + 1 < cat->entry_ct && cat->entries[i + 1].kind == CAT_SUBPARTITION;
        if (e.kind == CAT_PARTITION && grouped) {
            append(out, "    パーティション=%s 件数=%lld%s\n", e.name + 1, rows, listing_damage_mark(e));
        } else if (e.kind == CAT_PARTITION) {
            append(out, "    パーティション=%s (No.%d) 件数=%lld%s\n", e.name + 1, ++number, rows, listing_damage_mark(e));
        } else if (e.kind == CAT_SUBPARTITION) {
            append(out, "        サブパーティション=%s (No.%d) 件数=%lld%s\n", e.name + 2, ++number, rows,
                   listing_damage_mark(e));
        } else {
            // Numbering restarts with each table but runs on across its partitions.
            number = 0;
            append_table(out, e);
        }
    }
    out += listing_last_line(cat, listing_word(cat), damaged);
    return out;
}
