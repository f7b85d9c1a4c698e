/*
 * Applies a change to the formats of a target's cells, rows or columns, where a format is an index
 * into a table shared by the whole book. bkt_format_target parses the target and picks a walk, and
 * the walk passes each old index through one xf_memo, which copies the format, runs the change,
 * interns the result and remembers the new index. The change itself can use the bkt_edit
 * functions, which do the same copy and intern for a font, fill or border. An error ends the walk
 * at once, and what was already changed stays changed.
 */
#include "workbook/format_targets.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/cell_values.h"
#include "workbook/style_records.h"

#include <unordered_map>

namespace {

// Memo of one item: old format index to new, so equal cells are interned once.
struct xf_memo {
    XLS_BOOK* book;
    const bkt_xf_change& change;
    // -1 has its own entry apart from XF_GENERAL: both start from the same record, but the change
    // is told whether there was a format.
    std::unordered_map<int, int> done;

    // The new index for a cell or line whose format is `old` (-1 none), or an error code < 0.
    int operator()(int old, int& result)
    {
        // `old` comes by value, so callers can pass the same field as input and result. On an
        // error the field keeps its old index.
        auto found = done.find(old);
        if (found != done.end()) {
            result = found->second;
            return 0;
        }
        bkt_xf xf = book->model->xfs[old < 0 ? XF_GENERAL : old];
        int rc = change(book, xf, old >= 0);
        if (rc != 0) {
            return rc;
        }
        int index = bkt_intern_xf(book, xf);
        if (index < 0) {
            return index;
        }
        done.emplace(old, index);
        result = index;
        return 0;
    }
};

int format_rows(bkt_sheet& sheet, const bkt_range& r, xf_memo& memo)
{
    for (int row = r.r1; row <= r.r2; ++row) {
        // Touching the row creates it, so an empty row can carry a style too. Of its cells, those
        // already in use are changed and no new ones are made.
        bkt_row& line = bkt_touch_row(sheet, row);
        int rc = memo(line.style, line.style);
        for (int c = 0; rc == 0 && c < line.used; ++c) {
            rc = memo(line.cells[c].xf, line.cells[c].xf);
        }
        if (rc != 0) {
            return rc;
        }
    }
    return 0;
}

int format_columns(bkt_sheet& sheet, const bkt_range& r, xf_memo& memo)
{
    if (sheet.col_style.empty()) {
        sheet.col_style.assign(BKT_MAX_COLUMNS, -1);
    }
    // Columns without a width so far get 8.98. A target ending at c2 = 4 needs at least 5 entries.
    if (sheet.widths.size() <= static_cast<size_t>(r.c2)) {
        sheet.widths.resize(r.c2 + 1, 8.98);
    }
    sheet.cols_needed = true;
    for (int c = r.c1; c <= r.c2; ++c) {
        int rc = memo(sheet.col_style[c], sheet.col_style[c]);
        if (rc != 0) {
            return rc;
        }
    }
    // Cells in use hold their own format index, so the column style alone would not reach them.
    for (int row = 0; row < sheet.used_rows && row < static_cast<int>(sheet.rows.size()); ++row) {
        bkt_row& line = sheet.rows[row];
        for (int c = r.c1; c <= r.c2 && c < line.used; ++c) {
            int rc = memo(line.cells[c].xf, line.cells[c].xf);
            if (rc != 0) {
                return rc;
            }
        }
    }
    return 0;
}

}  // namespace

bkt_row& bkt_touch_row(bkt_sheet& sheet, int row)
{
    // Growing the rows may move them, so a reference from an earlier call should not be kept
    // across this one.
    if (sheet.rows.size() <= static_cast<size_t>(row)) {
        sheet.rows.resize(row + 1);
    }
    sheet.used_rows = std::max(sheet.used_rows, row + 1);
    return sheet.rows[row];
}

int bkt_format_target(bkt_item& item, const bkt_xf_change& change)
{
    XLS_BOOK* book = item.book;
    bkt_target target;
    if (bkt_parse_target(item.target, target) != 0) {
        return bkt_fail(book, -3, 2300, {item.target});
    }
    bkt_sheet& sheet = book->model->sheets[item.sheet];
    xf_memo memo{book, change, {}};
    if (target.rows) {
        return format_rows(sheet, target.range, memo);
    }
    if (target.columns) {
        return format_columns(sheet, target.range, memo);
    }
    const bkt_range& r = target.range;
    for (int row = r.r1; row <= r.r2; ++row) {
        for (int c = r.c1; c <= r.c2; ++c) {
            // Unlike whole rows and columns, a cell or range target creates its missing cells,
            // because the format has no other place to be stored.
            bkt_cell& cell = bkt_touch_cell(sheet, row, c);
            int rc = memo(cell.xf, cell.xf);
            if (rc != 0) {
                return rc;
            }
        }
    }
    return 0;
}

namespace {

// Copies the record a format points to, lets `edit` change it, interns it and points
// the format at the result.
template <typename Record, typename Intern>
int edit_record(XLS_BOOK* book, const std::vector<Record>& records, int& index,
                const std::function<void(Record&)>& edit, Intern intern)
{
    Record record = records[index];
    edit(record);
    int interned = intern(book, record);
    // `index` is assigned after this check, so a failed intern leaves the format pointing at its
    // old record.
    if (interned < 0) {
        return interned;
    }
    index = interned;
    return 0;
}

}  // namespace

int bkt_edit_font(XLS_BOOK* book, bkt_xf& xf, const std::function<void(bkt_font&)>& edit)
{
    return edit_record(book, book->model->fonts, xf.font, edit, bkt_intern_font);
}

int bkt_edit_fill(XLS_BOOK* book, bkt_xf& xf, const std::function<void(bkt_fill&)>& edit)
{
    return edit_record(book, book->model->fills, xf.fill, edit, bkt_intern_fill);
}

int bkt_edit_border(XLS_BOOK* book, bkt_xf& xf, const std::function<void(bkt_border&)>& edit)
{
    return edit_record(book, book->model->borders, xf.border, edit, bkt_intern_border);
}

int bkt_object_target(bkt_item& item, bkt_range& range)
{
    bkt_target target;
    if (bkt_parse_target(item.target, target) != 0 || target.rows || target.columns) {
        return bkt_fail(item.book, -3, 2300, {item.target});
    }
    range = target.range;
    return 0;
}
