// Apply functions of the book, paper and sheet properties.
#include "workbook/book_sheets.h"
#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/property_functions.h"
#include "workbook/style_records.h"

#include <cstring>

namespace {

// Copies at most size - 1 bytes and ends them with a NUL, so a longer value is cut without an
// error and the result is 0 in either case. With a size of 8 and a value of 10 bytes, the first 7
// are kept and field[7] is the NUL. The size must be at least 1, because size - 1 would wrap round
// at 0. Callers pass sizeof of the field itself, which works for arrays but not for pointers.
int copy_field(char* field, size_t size, const std::string& value)
{
    size_t n = std::min(value.size(), size - 1);
    std::memcpy(field, value.data(), n);
    field[n] = '\0';
    return 0;
}

// Indexes without a range test, so callers here go through need_sheet first.
bkt_sheet& sheet_of(bkt_item& item) { return item.book->model->sheets[item.sheet]; }

// The size is cast to int to keep the comparison signed; a negative index means that no sheet is
// current.
bool has_sheet(bkt_item& item) { return item.sheet >= 0 && item.sheet < static_cast<int>(item.book->model->sheets.size()); }

// Sheet properties need a current sheet; without one they are refused like a bad target.
int need_sheet(bkt_item& item)
{
    // Callers test this for non-zero and then return -3 themselves.
    return has_sheet(item) ? 0 : bkt_fail(item.book, -3, 2320, {item.keyword});
}

// The member pointer lets the six margin properties share one body. A value of 2.54 is stored as
// 1.0, that is, centimetres become inches. Zero or a negative value leaves the old margin in place
// and still returns 0.
int set_margin(bkt_item& item, double bkt_sheet::*field)
{
    if (need_sheet(item) != 0) {
        return -3;
    }
    if (item.dvalue > 0) {
        sheet_of(item).*field = item.dvalue / 2.54;
    }
    return 0;
}

// Edits font record 0 in place instead of adding a record, so whatever refers to that record sees
// the change. The font list must already hold this record. The result of the edit is passed on,
// which lets a lambda refuse the value.
template <typename Edit>
int edit_default_font(bkt_item& item, Edit edit)
{
    bkt_font& font = item.book->model->fonts[0];
    return edit(font);
}

}  // namespace

// The value has been through bkt_check_file, so it already ends in .xlsx and its length has been
// tested.
int bkt_apply_book_name(bkt_item& item) { return copy_field(item.book->path, sizeof item.book->path, item.value); }
int bkt_apply_creator(bkt_item& item) { return copy_field(item.book->creator, sizeof item.book->creator, item.value); }
int bkt_apply_company(bkt_item& item) { return copy_field(item.book->company, sizeof item.book->company, item.value); }
int bkt_apply_manager(bkt_item& item) { return copy_field(item.book->manager, sizeof item.book->manager, item.value); }
int bkt_apply_keywords(bkt_item& item) { return copy_field(item.book->keywords, sizeof item.book->keywords, item.value); }
int bkt_apply_description(bkt_item& item)
{
    return copy_field(item.book->description, sizeof item.book->description, item.value);
}
int bkt_apply_title(bkt_item& item) { return copy_field(item.book->title, sizeof item.book->title, item.value); }
int bkt_apply_subject(bkt_item& item) { return copy_field(item.book->subject, sizeof item.book->subject, item.value); }

int bkt_apply_book_font_name(bkt_item& item)
{
    return edit_default_font(item, [&](bkt_font& font) {
        return bkt_parse_font_name(item.value, font) == 0 ? 0 : bkt_fail(item.book, -3, 2403, {item.value});
    });
}

int bkt_apply_book_font_size(bkt_item& item)
{
    return edit_default_font(item, [&](bkt_font& font) {
        // Tested before the assignment, so a refused size leaves the default font as it was.
        if (item.dvalue <= 0) {
            return bkt_fail(item.book, -3, 2403, {item.value});
        }
        font.size = item.dvalue;
        return 0;
    });
}

int bkt_apply_book_font_color(bkt_item& item)
{
    return edit_default_font(item, [&](bkt_font& font) {
        // The result can be ignored because bkt_check_color has already refused a value that does
        // not parse.
        bkt_parse_color(item.value, font.color);
        return 0;
    });
}

int bkt_apply_book_font_style(bkt_item& item)
{
    return edit_default_font(item, [&](bkt_font& font) {
        return bkt_parse_font_style(item.value, font.style) == 0 ? 0 : bkt_fail(item.book, -3, 2403, {item.value});
    });
}

int bkt_apply_final(bkt_item& item)
{
    // The table pairs this with bkt_check_switch, so ivalue is XLS_FLAG_ON or XLS_FLAG_OFF here.
    item.book->final_mark = static_cast<unsigned char>(item.ivalue);
    return 0;
}

int bkt_apply_backup(bkt_item& item)
{
    item.book->backup = static_cast<unsigned char>(item.ivalue);
    return 0;
}

int bkt_apply_recalc(bkt_item& item)
{
    item.book->recalc = static_cast<unsigned char>(item.ivalue);
    return 0;
}

int bkt_apply_paper_size(bkt_item& item)
{
    if (need_sheet(item) != 0) {
        return -3;
    }
    static const struct {
        const char* word;
        int code;
    } sizes[] = {{"A0", 0}, {"A1", 1}, {"A2", 2}, {"A3", 3}, {"A4", 4}, {"A5", 5},
                 {"B1", 11}, {"B2", 12}, {"B3", 13}, {"B4", 14}, {"B5", 15}};
    // Code 4 (A4) stands when no word matches, so an unknown size is not an error: "B4" gives 14,
    // "LETTER" gives 4.
    int code = 4;
    for (const auto& s : sizes) {
        if (bkt_same_word(s.word, item.value)) {
            code = s.code;
        }
    }
    sheet_of(item).paper = code;
    return 0;
}

int bkt_apply_orientation(bkt_item& item)
{
    if (need_sheet(item) != 0) {
        return -3;
    }
    // A word that matches neither direction keeps the current orientation and returns 0.
    if (bkt_same_word("LANDSCAPE", item.value) || item.value == "横") {
        sheet_of(item).landscape = true;
    } else if (bkt_same_word("PORTRAIT", item.value) || item.value == "縦") {
        sheet_of(item).landscape = false;
    }
    return 0;
}

int bkt_apply_scale(bkt_item& item)
{
    if (need_sheet(item) != 0) {
        return -3;
    }
    // Out of range is ignored here, while bkt_apply_zoom refuses the same limits with an error.
    // The fraction is already gone: 400.7 arrives as 400 and is taken, 9.9 arrives as 9 and is
    // not.
    if (item.ivalue >= 10 && item.ivalue <= 400) {
        sheet_of(item).scale = item.ivalue;
    }
    return 0;
}

int bkt_apply_margin_left(bkt_item& item) { return set_margin(item, &bkt_sheet::margin_left); }
int bkt_apply_margin_right(bkt_item& item) { return set_margin(item, &bkt_sheet::margin_right); }
int bkt_apply_margin_top(bkt_item& item) { return set_margin(item, &bkt_sheet::margin_top); }
int bkt_apply_margin_bottom(bkt_item& item) { return set_margin(item, &bkt_sheet::margin_bottom); }
int bkt_apply_margin_header(bkt_item& item) { return set_margin(item, &bkt_sheet::margin_header); }
int bkt_apply_margin_footer(bkt_item& item) { return set_margin(item, &bkt_sheet::margin_footer); }

// Selects the named sheet, or adds it if the book has none of that name. The name is cut and
// validated on a copy before the lookup, so the search uses the same form of the name that a new
// sheet would get.
int bkt_apply_sheet(bkt_item& item)
{
    std::string name = item.value;
    if (bkt_sheet_name_cut(name) != 0) {
        return bkt_fail(item.book, -9, 6, {"SHEET_NAME"});
    }
    if (!bkt_sheet_name_valid(name)) {
        return bkt_fail(item.book, -3, 2320, {name});
    }
    int index = bkt_find_sheet(*item.book->model, name);
    if (index >= 0) {
        // Both indexes must move together: item.sheet serves the rest of this call, and
        // book->sheet_index is where bkt_configure_property starts the next one.
        item.book->sheet_index = index;
        item.sheet = index;
        return 0;
    }
    // Stands after the lookup, so a template's existing sheets can still be selected and only
    // adding one is refused.
    if (item.book->template_mode == XLS_FLAG_ON) {
        return bkt_fail(item.book, -3, 3002, {name});
    }
    int rc = bkt_add_sheet(item.book, name);
    // Read back after the call, so the item follows the book's current sheet whatever rc says.
    item.sheet = item.book->sheet_index;
    return rc;
}

int bkt_apply_display(bkt_item& item)
{
    if (need_sheet(item) != 0) {
        return -3;
    }
    // View 0 is also the result for an unknown word, so such a value resets an earlier view
    // instead of keeping it.
    int view = 0;
    if (bkt_same_word("pageLayout", item.value) || item.value == "ページレイアウト") {
        view = 1;
    } else if (bkt_same_word("pageBreakPreview", item.value) || item.value == "改ページプレビュー") {
        view = 2;
    }
    sheet_of(item).view = view;
    return 0;
}

int bkt_apply_hidden(bkt_item& item)
{
    // The comma expression stores the flag and then yields 0; it runs only when a sheet exists.
    return need_sheet(item) != 0 ? -3 : (sheet_of(item).hidden = item.ivalue == XLS_FLAG_ON, 0);
}

int bkt_apply_hidden_grid(bkt_item& item)
{
    // The sense is inverted: grid is true when the lines are shown, so switching the property on
    // stores false.
    return need_sheet(item) != 0 ? -3 : (sheet_of(item).grid = item.ivalue != XLS_FLAG_ON, 0);
}

int bkt_apply_hidden_header(bkt_item& item)
{
    return need_sheet(item) != 0 ? -3 : (sheet_of(item).hidden_header = item.ivalue == XLS_FLAG_ON, 0);
}

int bkt_apply_protect(bkt_item& item)
{
    return need_sheet(item) != 0 ? -3 : (sheet_of(item).protect = item.ivalue == XLS_FLAG_ON, 0);
}

int bkt_apply_order(bkt_item& item)
{
    // The order belongs to the book, so no current sheet is needed. Unlike the orientation, an
    // unknown word is refused.
    if (bkt_same_word("ASC", item.value) || item.value == "正") {
        item.book->sheet_order = XLS_FLAG_OFF;
    } else if (bkt_same_word("DESC", item.value) || item.value == "逆") {
        item.book->sheet_order = XLS_FLAG_ON;
    } else {
        return bkt_fail(item.book, -3, 2200, {item.value});
    }
    return 0;
}

int bkt_apply_frozen(bkt_item& item)
{
    if (need_sheet(item) != 0) {
        return -3;
    }
    int row, column;
    // The parse must come first, since row and column have no value until it succeeds. Row 0 with
    // column 0 has nothing above or to the left to freeze and is refused; one of them alone may be
    // 0.
    if (bkt_parse_cell(item.value, row, column) != 0 || (row == 0 && column == 0)) {
        return bkt_fail(item.book, -3, 2506, {item.value});
    }
    sheet_of(item).frozen_row = row;
    sheet_of(item).frozen_col = column;
    return 0;
}

int bkt_apply_tab_color(bkt_item& item)
{
    if (need_sheet(item) != 0) {
        return -3;
    }
    bkt_parse_color(item.value, sheet_of(item).tab_color);
    return 0;
}

int bkt_apply_zoom(bkt_item& item)
{
    if (need_sheet(item) != 0) {
        return -3;
    }
    // Nothing is stored on refusal, so the previous zoom stays in force.
    if (item.ivalue < 10 || item.ivalue > 400) {
        return bkt_fail(item.book, -3, 2313, {item.value});
    }
    sheet_of(item).zoom = item.ivalue;
    return 0;
}

int bkt_apply_auto_width(bkt_item& item)
{
    item.book->auto_width = static_cast<unsigned char>(item.ivalue);
    return 0;
}
