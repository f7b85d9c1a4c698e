// Apply functions of the cell, row, column and range properties.
#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/cell_values.h"
#include "workbook/format_targets.h"
#include "workbook/number_formats.h"
#include "workbook/property_functions.h"
#include "workbook/style_records.h"
#include "workbook/text/boks_messages.h"

namespace {

// Has no range test of its own: bkt_configure_property refuses a dot keyword without a valid
// current sheet before the apply function runs.
bkt_sheet& sheet_of(bkt_item& item) { return item.book->model->sheets[item.sheet]; }

int bad_target(bkt_item& item) { return bkt_fail(item.book, -3, 2300, {item.target}); }

// Runs the edit on the font of the formats that bkt_format_target hands over. The inner lambda
// returns nothing to bkt_edit_font, so the edit's own error is carried out through rc, and it
// takes precedence over the result of bkt_edit_font.
int font_change(bkt_item& item, const std::function<int(bkt_font&)>& edit)
{
    return bkt_format_target(item, [&](XLS_BOOK* book, bkt_xf& xf, bool) {
        int rc = 0;
        int edited = bkt_edit_font(book, xf, [&](bkt_font& font) { rc = edit(font); });
        return rc != 0 ? rc : edited;
    });
}

// The edit returns void and so cannot refuse anything; callers must validate the value before they
// come here. The same holds for fill_change and xf_change.
int border_change(bkt_item& item, const std::function<void(bkt_border&)>& edit)
{
    return bkt_format_target(
        item, [&](XLS_BOOK* book, bkt_xf& xf, bool) { return bkt_edit_border(book, xf, edit); });
}

int fill_change(bkt_item& item, const std::function<void(bkt_fill&)>& edit)
{
    return bkt_format_target(item, [&](XLS_BOOK* book, bkt_xf& xf, bool) { return bkt_edit_fill(book, xf, edit); });
}

// For properties kept in the format record itself, which need no font, border or fill record.
int xf_change(bkt_item& item, const std::function<void(bkt_xf&)>& edit)
{
    return bkt_format_target(item, [&](XLS_BOOK*, bkt_xf& xf, bool) {
        edit(xf);
        return 0;
    });
}

// A negative side means the four outer sides together. The style is parsed before any format is
// touched, so an unknown word changes nothing.
int border_side(bkt_item& item, int side)
{
    int style = bkt_parse_line_style(item.value);
    if (style < 0) {
        return bkt_fail(item.book, -3, 2408, {item.value});
    }
    return border_change(item, [&](bkt_border& b) {
        if (side < 0) {
            // Needs SIDE_LEFT to SIDE_BOTTOM to be consecutive; a value inserted between them
            // would be styled as well.
            for (int s = SIDE_LEFT; s <= SIDE_BOTTOM; ++s) {
                b.style[s] = style;
            }
        } else {
            b.style[side] = style;
        }
    });
}

int border_side_color(bkt_item& item, int side)
{
    bkt_color color;
    bkt_parse_color(item.value, color);
    // A negative side sets the common color and leaves the side_color entries alone, so a color
    // given to one side earlier is not overwritten. The conditional yields an lvalue, which is why
    // it can be assigned to.
    return border_change(item, [&](bkt_border& b) { (side < 0 ? b.color : b.side_color[side]) = color; });
}

int diagonal(bkt_item& item, bool up)
{
    int style = bkt_parse_line_style(item.value);
    if (style < 0) {
        return bkt_fail(item.book, -3, 2408, {item.value});
    }
    return border_change(item, [&](bkt_border& b) {
        // Both diagonals share this one style, so the later property decides it for the two. The
        // flags are separate: style 0 clears the flag of the direction named and leaves the other
        // flag as it is.
        b.style[SIDE_DIAGONAL] = style;
        (up ? b.diagonal_up : b.diagonal_down) = style != 0;
    });
}

// Bounds are inclusive, so sharing a single cell counts. In one column, rows 1 to 3 and 3 to 5
// overlap (1 <= 5 and 3 <= 3), while 1 to 3 and 4 to 5 do not, because 4 <= 3 fails.
bool overlaps(const bkt_range& a, const bkt_range& b)
{
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

// "文字列": only on empty cells, which become text cells and keep their format.
int text_format(bkt_item& item)
{
    bkt_target target;
    // Whole rows and columns are refused, since the loops below visit the target cell by cell.
    if (bkt_parse_target(item.target, target) != 0 || target.rows || target.columns) {
        return bad_target(item);
    }
    bkt_sheet& sheet = sheet_of(item);
    const bkt_range& r = target.range;
    for (int row = r.r1; row <= r.r2; ++row) {
        for (int c = r.c1; c <= r.c2; ++c) {
            bkt_cell& cell = bkt_touch_cell(sheet, row, c);
            // Text cells pass too, so the format can be applied again to the same range. The loop
            // stops at the first cell of another type; those before it have already become text.
            if (cell.type != CELL_EMPTY && cell.type != CELL_TEXT) {
                return bkt_fail(item.book, -3, 2311, {bkt_to_utf8(1, bkt_text_only_empty_cells())});
            }
            cell.type = CELL_TEXT;
        }
    }
    return 0;
}

// The record index of a number format, made on first use.
int numfmt_index(XLS_BOOK* book, const bkt_numfmt& format)
{
    auto& records = book->model->numfmts;
    for (size_t i = 0; i < records.size(); ++i) {
        // Kind and code must both agree. Returning the existing index lets cells with the same
        // format share one record.
        if (records[i].kind == format.kind && records[i].code == format.code) {
            return static_cast<int>(i);
        }
    }
    // Tested after the search, so a format that already has a record still works when the list is
    // full. The caller takes a negative result as the error.
    if (records.size() >= BKT_MAX_NUMFMTS) {
        return bkt_fail(book, -9, 2319, {std::to_string(BKT_MAX_NUMFMTS)});
    }
    records.push_back(format);
    return static_cast<int>(records.size() - 1);
}

}  // namespace

int bkt_apply_height(bkt_item& item)
{
    if (item.dvalue <= 0) {
        return bkt_fail(item.book, -3, 2302, {item.value});
    }
    bkt_target target;
    // A range is accepted and sets the height of the rows it spans; whole columns are refused.
    if (bkt_parse_target(item.target, target) != 0 || target.columns) {
        return bad_target(item);
    }
    bkt_sheet& sheet = sheet_of(item);
    for (int row = target.range.r1; row <= target.range.r2; ++row) {
        bkt_row& line = bkt_touch_row(sheet, row);
        // Kept in hundredths, rounded to the nearest: 15.75 becomes 1575.5 and is stored as 1575.
        line.height = static_cast<int>(item.dvalue * 100 + 0.5);
        // A row with nothing used gets a cell in its first column, so it does not consist of a
        // height alone.
        if (line.used == 0) {
            bkt_touch_cell(sheet, row, 0);
        }
    }
    return 0;
}

int bkt_apply_width(bkt_item& item)
{
    if (item.dvalue <= 0) {
        return bkt_fail(item.book, -3, 2302, {item.value});
    }
    bkt_target target;
    if (bkt_parse_target(item.target, target) != 0 || target.rows) {
        return bad_target(item);
    }
    bkt_sheet& sheet = sheet_of(item);
    // The list grows only as far as the target's last column, and the gap is filled with 8.98.
    // With an empty list and column index 3, it gets 4 entries; 0 to 2 hold 8.98 and a given width
    // of 10 puts 10.625 into entry 3.
    if (sheet.widths.size() <= static_cast<size_t>(target.range.c2)) {
        sheet.widths.resize(target.range.c2 + 1, 8.98);
    }
    for (int c = target.range.c1; c <= target.range.c2; ++c) {
        sheet.widths[c] = item.dvalue + 0.625;
    }
    sheet.cols_needed = true;
    return 0;
}

int bkt_apply_format(bkt_item& item)
{
    bkt_numfmt format;
    if (bkt_parse_number_format(item.value, format) != 0) {
        return bkt_fail(item.book, -3, 2311, {item.value});
    }
    // Text takes its own path because it changes cell types, not formats. It branches off before
    // numfmt_index, so it uses up no format record.
    if (format.kind == NUMFMT_TEXT) {
        return text_format(item);
    }
    // Fetched once before the formats are visited, so a full list is reported before any cell
    // changes.
    int index = numfmt_index(item.book, format);
    if (index < 0) {
        return index;
    }
    bool date = bkt_is_date_format(format.kind);
    return bkt_format_target(item, [&](XLS_BOOK*, bkt_xf& xf, bool had_format) {
        xf.numfmt = index;
        xf.builtin = 0;
        xf.kind = 1;
        // The date alignment is given only where there was no format before, so an alignment set
        // earlier survives a later date format.
        if (date && !had_format) {
            xf.align = 23;
        }
        return 0;
    });
}

int bkt_apply_align(bkt_item& item)
{
    int code = bkt_parse_align(item.value);
    if (code < 0) {
        return bkt_fail(item.book, -3, 2405, {item.value});
    }
    return xf_change(item, [&](bkt_xf& xf) { xf.align = code; });
}

int bkt_apply_wrap(bkt_item& item)
{
    bool on = item.ivalue == XLS_FLAG_ON;
    // Wrap is bit 0x02 of flags, next to 0x01 and 0x04 of the two properties below, so the other
    // bits must be preserved. Flags of 0x05 become 0x07 when switched on and return to 0x05 when
    // switched off.
    return xf_change(item, [&](bkt_xf& xf) { xf.flags = on ? xf.flags | 0x02 : xf.flags & ~0x02; });
}

int bkt_apply_rotation(bkt_item& item)
{
    bool on = item.ivalue == XLS_FLAG_ON;
    // This is a flag, not an angle; xf.rotation is set by bkt_apply_direction.
    return xf_change(item, [&](bkt_xf& xf) { xf.flags = on ? xf.flags | 0x01 : xf.flags & ~0x01; });
}

int bkt_apply_shrink(bkt_item& item)
{
    bool on = item.ivalue == XLS_FLAG_ON;
    return xf_change(item, [&](bkt_xf& xf) { xf.flags = on ? xf.flags | 0x04 : xf.flags & ~0x04; });
}

int bkt_apply_direction(bkt_item& item)
{
    if (item.ivalue < -90 || item.ivalue > 90) {
        return bkt_fail(item.book, -3, 2314, {item.value});
    }
    // Angles from 0 to 90 are stored as they are, negative ones as 91 to 180: -45 becomes 90 + 45
    // = 135.
    int angle = item.ivalue >= 0 ? item.ivalue : 90 - item.ivalue;
    return xf_change(item, [&](bkt_xf& xf) { xf.rotation = angle; });
}

int bkt_apply_indent(bkt_item& item)
{
    // Works on the truncated number, so 2.9 is an indent of 2.
    if (item.ivalue < 0 || item.ivalue > 250) {
        return bkt_fail(item.book, -3, 2315, {item.value});
    }
    return xf_change(item, [&](bkt_xf& xf) { xf.indent = item.ivalue; });
}

int bkt_apply_unprotect(bkt_item& item)
{
    bool on = item.ivalue == XLS_FLAG_ON;
    return xf_change(item, [&](bkt_xf& xf) { xf.unlocked = on; });
}

int bkt_apply_merge(bkt_item& item)
{
    // Switching off does nothing; it does not undo a merge made earlier.
    if (item.ivalue != XLS_FLAG_ON) {
        return 0;
    }
    bkt_range range;
    if (bkt_parse_range(item.target, range) != 0) {
        return bkt_fail(item.book, -3, 2101, {item.target});
    }
    bkt_sheet& sheet = sheet_of(item);
    // Tested before any cell is touched. The same range given twice overlaps itself and is refused
    // too.
    for (const bkt_range& done : sheet.merges) {
        if (overlaps(done, range)) {
            return bkt_fail(item.book, -3, 2410);
        }
    }
    // Every cell of the merge is written, so each one must exist.
    for (int row = range.r1; row <= range.r2; ++row) {
        bkt_touch_cell(sheet, row, range.c2);
    }
    sheet.merges.push_back(range);
    return 0;
}

int bkt_apply_newpage(bkt_item& item)
{
    if (item.ivalue != XLS_FLAG_ON) {
        return 0;
    }
    bkt_target target;
    // A break belongs to a whole row or a whole column, so a cell or a range is refused. When the
    // target spans several, the first one gets the break.
    if (bkt_parse_target(item.target, target) != 0 || (!target.rows && !target.columns)) {
        return bad_target(item);
    }
    bkt_sheet& sheet = sheet_of(item);
    if (target.rows) {
        // The row must be touched first, since the next line indexes it directly.
        bkt_touch_row(sheet, target.range.r1).page_break = true;
        if (sheet.rows[target.range.r1].used == 0) {
            bkt_touch_cell(sheet, target.range.r1, 0);
        }
    } else {
        sheet.col_breaks.push_back(target.range.c1);
    }
    return 0;
}

int bkt_apply_font_size(bkt_item& item)
{
    if (item.dvalue <= 0) {
        return bkt_fail(item.book, -3, 2403, {item.value});
    }
    return font_change(item, [&](bkt_font& f) {
        f.size = item.dvalue;
        return 0;
    });
}

int bkt_apply_font_color(bkt_item& item)
{
    bkt_color color;
    bkt_parse_color(item.value, color);
    // Code -2 is what the fill functions treat as no color. A font needs a real one, so it gets
    // code 0 with black instead.
    if (color.code == -2) {
        color = bkt_color{0, {0, 0, 0}};
    }
    return font_change(item, [&](bkt_font& f) {
        f.color = color;
        return 0;
    });
}

int bkt_apply_font_name(bkt_item& item)
{
    // Parsed into a scratch font, from which just the code and name are copied, so size, color and
    // style of the target's font are kept. It also lets a bad name fail before any format is
    // touched.
    bkt_font probe;
    if (bkt_parse_font_name(item.value, probe) != 0) {
        return bkt_fail(item.book, -3, 2403, {item.value});
    }
    return font_change(item, [&](bkt_font& f) {
        f.code = probe.code;
        f.name = probe.name;
        return 0;
    });
}

int bkt_apply_font_style(bkt_item& item)
{
    unsigned char style = 0;
    if (bkt_parse_font_style(item.value, style) != 0) {
        return bkt_fail(item.book, -3, 2403, {item.value});
    }
    return font_change(item, [&](bkt_font& f) {
        // Replaces the whole style, while the decoration below is added to what is there.
        f.style = style;
        return 0;
    });
}

int bkt_apply_font_decoration(bkt_item& item)
{
    unsigned char bits = 0;
    if (bkt_parse_font_decoration(item.value, bits) != 0) {
        return bkt_fail(item.book, -3, 2403, {item.value});
    }
    return font_change(item, [&](bkt_font& f) {
        // Bits accumulate over several calls: a font with decoration 1 that is given 2 ends with
        // 3.
        f.decoration |= bits;
        return 0;
    });
}

// Passing -1 selects the four sides at once; the side functions below pass their own index.
int bkt_apply_border(bkt_item& item) { return border_side(item, -1); }
int bkt_apply_border_color(bkt_item& item) { return border_side_color(item, -1); }
int bkt_apply_border_left(bkt_item& item) { return border_side(item, SIDE_LEFT); }
int bkt_apply_border_left_color(bkt_item& item) { return border_side_color(item, SIDE_LEFT); }
int bkt_apply_border_right(bkt_item& item) { return border_side(item, SIDE_RIGHT); }
int bkt_apply_border_right_color(bkt_item& item) { return border_side_color(item, SIDE_RIGHT); }
int bkt_apply_border_top(bkt_item& item) { return border_side(item, SIDE_TOP); }
int bkt_apply_border_top_color(bkt_item& item) { return border_side_color(item, SIDE_TOP); }
int bkt_apply_border_bottom(bkt_item& item) { return border_side(item, SIDE_BOTTOM); }
int bkt_apply_border_bottom_color(bkt_item& item) { return border_side_color(item, SIDE_BOTTOM); }
int bkt_apply_diagonal_up(bkt_item& item) { return diagonal(item, true); }
int bkt_apply_diagonal_down(bkt_item& item) { return diagonal(item, false); }

int bkt_apply_fill_color(bkt_item& item)
{
    bkt_color color;
    bkt_parse_color(item.value, color);
    return fill_change(item, [&](bkt_fill& f) {
        // Starts from an empty fill, so an earlier pattern or gradient with its colors is dropped.
        // Color code -2 leaves it empty, which removes the fill.
        f = bkt_fill{};
        if (color.code != -2) {
            f.pattern = 1;
            f.fg = color;
        }
    });
}

int bkt_apply_pattern_name(bkt_item& item)
{
    int pattern = bkt_parse_pattern(item.value);
    return fill_change(item, [&](bkt_fill& f) {
        // A fill is either a pattern or a gradient, so setting one clears the other. The colour in
        // fg is kept, so the pattern's name and color may come in either order.
        f.gradient = 0;
        f.pattern = pattern;
    });
}

int bkt_apply_pattern_color(bkt_item& item)
{
    bkt_color color;
    bkt_parse_color(item.value, color);
    return fill_change(item, [&](bkt_fill& f) {
        f.gradient = 0;
        f.fg = color;
        // A color alone would not show without a pattern, so pattern 1 is chosen unless one is
        // already set.
        if (f.pattern == 0 && color.code != -2) {
            f.pattern = 1;
        }
    });
}

int bkt_apply_gradient_kind(bkt_item& item)
{
    int kind = bkt_parse_gradient(item.value);
    if (kind < 0) {
        return bkt_fail(item.book, -3, 2409, {item.value});
    }
    return fill_change(item, [&](bkt_fill& f) {
        // Clears the pattern but keeps color1, color2 and variation, so these may be given before
        // the kind.
        f.pattern = 0;
        f.gradient = kind;
    });
}

int bkt_apply_gradient_color1(bkt_item& item)
{
    bkt_color color;
    bkt_parse_color(item.value, color);
    // Stores the color without turning the gradient on; that takes bkt_apply_gradient_kind.
    return fill_change(item, [&](bkt_fill& f) { f.color1 = color; });
}

int bkt_apply_gradient_color2(bkt_item& item)
{
    bkt_color color;
    bkt_parse_color(item.value, color);
    return fill_change(item, [&](bkt_fill& f) { f.color2 = color; });
}

int bkt_apply_gradient_variation(bkt_item& item)
{
    int variation = item.ivalue;
    if (variation < 1 || variation > 4) {
        return bkt_fail(item.book, -3, 2409, {item.value});
    }
    return fill_change(item, [&](bkt_fill& f) { f.variation = variation; });
}
