// Check and apply functions of the property table's rows.
#pragma once

#include "workbook/book_model.h"

#include <utility>
#include <vector>

// Checks by kind.
int bkt_check_none(bkt_item& item);
// A check returns 0 to accept the value, BKT_NEXT_ROW to pass it on to a later row, or an error
// that ends the call.
int bkt_check_text(bkt_item& item);
// Changes item.value, so the apply function sees the name with its ending.
int bkt_check_file(bkt_item& item);
int bkt_check_color(bkt_item& item);
// Fills dvalue and ivalue. Apply functions that read a number depend on this check in their table
// row.
int bkt_check_number(bkt_item& item);
// Fills ivalue with a flag and leaves dvalue alone.
int bkt_check_switch(bkt_item& item);

// Book, paper and sheet properties.
int bkt_apply_book_name(bkt_item& item);
// The text properties of the book cut what does not fit their field and still return 0.
int bkt_apply_creator(bkt_item& item);
int bkt_apply_company(bkt_item& item);
int bkt_apply_manager(bkt_item& item);
int bkt_apply_keywords(bkt_item& item);
int bkt_apply_description(bkt_item& item);
int bkt_apply_title(bkt_item& item);
int bkt_apply_subject(bkt_item& item);
// The four book font functions change the default font record, not the font of particular cells.
int bkt_apply_book_font_name(bkt_item& item);
int bkt_apply_book_font_size(bkt_item& item);
int bkt_apply_book_font_color(bkt_item& item);
int bkt_apply_book_font_style(bkt_item& item);
int bkt_apply_final(bkt_item& item);
int bkt_apply_backup(bkt_item& item);
int bkt_apply_recalc(bkt_item& item);
// Paper properties belong to the current sheet, so a sheet must have been chosen first.
int bkt_apply_paper_size(bkt_item& item);
int bkt_apply_orientation(bkt_item& item);
int bkt_apply_scale(bkt_item& item);
int bkt_apply_margin_left(bkt_item& item);
int bkt_apply_margin_right(bkt_item& item);
int bkt_apply_margin_top(bkt_item& item);
int bkt_apply_margin_bottom(bkt_item& item);
int bkt_apply_margin_header(bkt_item& item);
int bkt_apply_margin_footer(bkt_item& item);
// Changes which sheet later properties go to, so its place in the sequence of calls matters.
int bkt_apply_sheet(bkt_item& item);
int bkt_apply_display(bkt_item& item);
int bkt_apply_hidden(bkt_item& item);
int bkt_apply_hidden_grid(bkt_item& item);
int bkt_apply_hidden_header(bkt_item& item);
int bkt_apply_protect(bkt_item& item);
// Stored in the book; works without a current sheet.
int bkt_apply_order(bkt_item& item);
int bkt_apply_frozen(bkt_item& item);
int bkt_apply_tab_color(bkt_item& item);
int bkt_apply_zoom(bkt_item& item);
// Also kept for the whole book, although it concerns columns.
int bkt_apply_auto_width(bkt_item& item);
int bkt_apply_background(bkt_item& item);
int bkt_apply_thumbnail(bkt_item& item);

// Cell, row, column and range properties.
int bkt_apply_height(bkt_item& item);
// Takes item.target from the part of the name before the first dot, as the other functions of this
// group do.
int bkt_apply_width(bkt_item& item);
int bkt_apply_format(bkt_item& item);
int bkt_apply_align(bkt_item& item);
int bkt_apply_wrap(bkt_item& item);
int bkt_apply_rotation(bkt_item& item);
// Sets the angle; bkt_apply_rotation sets a separate flag.
int bkt_apply_direction(bkt_item& item);
int bkt_apply_indent(bkt_item& item);
int bkt_apply_shrink(bkt_item& item);
int bkt_apply_merge(bkt_item& item);
int bkt_apply_newpage(bkt_item& item);
int bkt_apply_font_size(bkt_item& item);
int bkt_apply_font_color(bkt_item& item);
int bkt_apply_font_name(bkt_item& item);
int bkt_apply_font_style(bkt_item& item);
int bkt_apply_font_decoration(bkt_item& item);
int bkt_apply_border(bkt_item& item);
int bkt_apply_border_color(bkt_item& item);
int bkt_apply_border_left(bkt_item& item);
int bkt_apply_border_left_color(bkt_item& item);
int bkt_apply_border_right(bkt_item& item);
int bkt_apply_border_right_color(bkt_item& item);
int bkt_apply_border_top(bkt_item& item);
int bkt_apply_border_top_color(bkt_item& item);
int bkt_apply_border_bottom(bkt_item& item);
int bkt_apply_border_bottom_color(bkt_item& item);
int bkt_apply_diagonal_up(bkt_item& item);
int bkt_apply_diagonal_down(bkt_item& item);
// Resets the whole fill, so it has to come before the pattern and gradient properties, not after
// them.
int bkt_apply_fill_color(bkt_item& item);
int bkt_apply_pattern_name(bkt_item& item);
int bkt_apply_pattern_color(bkt_item& item);
int bkt_apply_gradient_kind(bkt_item& item);
int bkt_apply_gradient_color1(bkt_item& item);
int bkt_apply_gradient_color2(bkt_item& item);
int bkt_apply_gradient_variation(bkt_item& item);
int bkt_apply_unprotect(bkt_item& item);

// Loading a CSV file into the sheet from the target on.
int bkt_check_csv_file(bkt_item& item);
// Also permitted in a book opened from a template, unlike the tables, charts and shapes below.
int bkt_apply_csv(bkt_item& item);

// Tables, data validations, data bars and sparklines.
int bkt_apply_table(bkt_item& item);
int bkt_apply_validation(bkt_item& item);
int bkt_apply_data_bar(bkt_item& item);
int bkt_apply_sparkline(bkt_item& item);

// Charts: .CHART on a range, the CHART.* options for the charts to come, CHART.RESET.
int bkt_apply_chart(bkt_item& item);
// Serves the whole list of option keywords, so the option has to be told from item.keyword.
int bkt_apply_chart_option(bkt_item& item);
int bkt_apply_chart_reset(bkt_item& item);
// The keywords of the CHART.* option items, English and Japanese.
std::vector<std::pair<const char*, const char*>> bkt_chart_option_keywords();

// Comments, form controls and shapes.
int bkt_apply_comment(bkt_item& item);
int bkt_apply_control(bkt_item& item);
int bkt_apply_shape(bkt_item& item);

// Protection passwords (kept as their hash only).
int bkt_check_password(bkt_item& item);
// Both password properties use bkt_check_password and differ in the apply function.
int bkt_apply_write_password(bkt_item& item);
int bkt_apply_sheet_password(bkt_item& item);

// Page header and footer sections and their fonts.
int bkt_check_hf_text(bkt_item& item);
// One function serves left, center and right of header and footer; item.keyword tells the section.
// The font functions below are shared in the same way.
int bkt_apply_hf_text(bkt_item& item);
int bkt_apply_hf_font_color(bkt_item& item);
int bkt_apply_hf_font_size(bkt_item& item);
int bkt_apply_hf_font_style(bkt_item& item);
int bkt_apply_hf_font_name(bkt_item& item);
