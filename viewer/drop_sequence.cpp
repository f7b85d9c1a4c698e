#include "viewer/drop_sequence.h"

#include <QFileDialog>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "viewer/control_settings.h"
#include "viewer/export_run.h"
#include "viewer/main_window.h"
#include "viewer/message_boxes.h"
#include "viewer/table_dialog.h"
#include "viewer/viewer_text.h"

namespace {

void clear_selection(viewer_session& s)
{
    s.cat->entry_ct = 0;
    option* opt = s.opt;
    opt->selected_table_ct = 0;
    opt->selected_partition_ct = 0;
    opt->select_mode = SELECT_NONE;
    // Each list holds at least its first entry (what select_entry fills).
    std::memset(opt->selected_tables, 0, sizeof(selected_table));
    std::memset(opt->selected_partitions, 0, sizeof(selected_partition));
}

// One run with the window busy; the options' table choice and format are kept for the
// next run, whatever this one changed.
int busy_run(viewer_session& s)
{
    auto* window = static_cast<quillon_window*>(s.form.window);
    int mode = s.opt->out_mode;
    int method = s.opt->out_method;
    window->set_busy(true);
    int rc = export_run(s);
    window->set_busy(false);
    s.opt->out_mode = mode;
    s.opt->out_method = method;
    return rc;
}

// The listing as the dialog shows it: names and row counts, no column arrays. The
// readers fill the catalogue again in every run, so the dialog keeps its own copy.
struct listing_free {
    void operator()(catalogue* cat) const
    {
        catalogue_teardown(cat);
        delete cat;
    }
};
using listing_ptr = std::unique_ptr<catalogue, listing_free>;

listing_ptr listing_copy(const catalogue* cat)
{
    listing_ptr copy(new catalogue{});
    for (int i = 0; i < cat->entry_ct; ++i) {
        catalogue_entry* e = catalogue_add_entry(copy.get());
        if (e == nullptr) break;
        *e = cat->entries[i];
        e->columns = nullptr;
        e->column_capacity = 0;
    }
    return copy;
}

// Choice 0: list the tables quietly, then one export per pick from the dialog.
void choose_and_export(viewer_session& s)
{
    option* opt = s.opt;
    int method = opt->out_method;
    opt->out_mode = OUT_MODE_LIST;
    opt->out_method = OUT_METHOD_TEXT;
    int rc = busy_run(s);
    opt->out_mode = OUT_MODE_TABLE;
    opt->out_method = method;
    if (rc != RTN_OK) return;
    listing_ptr listing = listing_copy(s.cat);
    while (rc == RTN_OK && !s.close_when_stopped) {
        table_dialog dialog(listing.get(), s.form.window);
        if (dialog.run() != DIALOG_OK) break;
        int index = dialog.chosen();
        if (index < 0 || index >= listing->entry_ct) continue;
        select_entry(opt, listing.get(), index);
        rc = busy_run(s);
    }
}

// The table a partition row belongs to: the nearest table row above it.
int owning_table(const catalogue* cat, int index)
{
    for (int i = index; i >= 0; --i) {
        if (cat->entries[i].kind == CAT_TABLE || cat->entries[i].kind == CAT_PARTITIONED) return i;
    }
    return -1;
}

// A Data Pump reader finds a partition by its number within the table: the partition
// rows directly above the chosen one, itself included (subpartitions count only their own).
int partition_number(const catalogue* cat, int index)
{
    int kind = cat->entries[index].kind;
    int n = 0;
    for (int i = index; i >= 0; --i) {
        int k = cat->entries[i].kind;
        if (k != CAT_PARTITION && k != CAT_SUBPARTITION) break;
        if (kind == CAT_PARTITION || k == CAT_SUBPARTITION) ++n;
    }
    return n;
}

// Names are checked against the limit when read; a longer one is cut, never overrun.
template <size_t N>
void copy_name(char (&field)[N], const char* name)
{
    size_t n = strnlen(name, N - 1);
    std::memcpy(field, name, n);
    field[n] = '\0';
}

}  // namespace

void select_entry(option* opt, const catalogue* cat, int index)
{
    const catalogue_entry& e = cat->entries[index];
    opt->select_mode = e.kind;
    opt->out_mode = OUT_MODE_TABLE;
    opt->selected_partition_ct = 0;
    int table = e.kind == CAT_PARTITION || e.kind == CAT_SUBPARTITION ? owning_table(cat, index) : index;
    selected_table& t = opt->selected_tables[0];
    std::memset(&t, 0, sizeof t);
    if (table >= 0) {
        copy_name(t.owner, cat->entries[table].owner);
        copy_name(t.name, cat->entries[table].name);
    }
    opt->selected_table_ct = 1;
    if (e.kind != CAT_PARTITION && e.kind != CAT_SUBPARTITION) return;

    // The readers take the name as the catalogue shows it, "+" (or " +") in front.
    selected_partition& p = opt->selected_partitions[0];
    std::memset(&p, 0, sizeof p);
    copy_name(p.name, e.name);
    for (char* c = p.name; *c != '\0'; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    copy_name(p.table, t.name);
    // A classic dump's partition is found by its name; a number would also match the
    // partition of that ordinal.
    p.number = opt->dump_kind == DUMP_KIND_DATAPUMP ? partition_number(cat, index) : -1;
    opt->selected_partition_ct = 1;
}

void drop_file(viewer_session& s, const std::string& path)
{
    if (s.busy) return;
    controls_to_settings(&s.form, s.opt);
    clear_selection(s);
    if (apply_dump_file(s, path) != RTN_OK) return;
    if (s.opt->out_mode == OUT_MODE_TABLE) {
        choose_and_export(s);
    } else {
        busy_run(s);
    }
}

void table_definitions(viewer_session& s)
{
    if (s.busy) return;
    option* opt = s.opt;
    controls_to_settings(&s.form, opt);
    if (opt->out_method != OUT_METHOD_EXCEL) {
        show_box(s.form.window, BOX_WARNING,
                 ui_text("WARNING: テーブル定義表示は、出力形式がExcelの場合のみ使用できます。"));
        return;
    }
    QString file = QFileDialog::getOpenFileName(s.form.window, "Quillon", QString(), "Dump(*.*)");
    if (file.isEmpty()) return;
    clear_selection(s);
    if (apply_dump_file(s, file.toStdString()) != RTN_OK) return;
    int mode = opt->out_mode;
    opt->out_mode = OUT_MODE_DEFINITIONS;
    busy_run(s);
    opt->out_mode = mode;
}
