/*
 * Turns a property name and its value into a call of the matching check and apply functions.
 * bkt_property_rows expands the static rows and the chart options into a flat list with one entry
 * per keyword, English and Japanese. bkt_configure_property walks the list held in the book's
 * model in order, splits the target off a dot keyword, and carries everything in one bkt_item from
 * the check to the apply function. Between the two it tests what a template permits and whether a
 * sheet is current. A name that no row takes ends in not_found, which picks the most fitting
 * error.
 */
#include "workbook/property_table.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/property_functions.h"

#include <cstdio>
#include <cstring>

namespace {

// A keyword with a leading dot applies to a target written before that dot, as in A1.WRAP; one
// without it applies to the book or the current sheet.
struct table_row {
    const char* english;
    // May be null for a property with no Japanese keyword, as .CSV shows.
    const char* japanese;
    // Runs first and may fill or change the item, so the apply function must suit the check beside
    // it: one that reads dvalue needs bkt_check_number.
    bkt_check_fn check;
    bkt_apply_fn apply;
    bool japanese_first;   // the border rows list the Japanese keyword first
};

const table_row rows[] = {
    {"BOOK", "ブック", bkt_check_file, bkt_apply_book_name, false},
    {"BOOK.NAME", "ブック.名", bkt_check_file, bkt_apply_book_name, false},
    {"BOOK.CREATOR", "ブック.作成者", bkt_check_text, bkt_apply_creator, false},
    {"BOOK.COMPANY", "ブック.会社名", bkt_check_text, bkt_apply_company, false},
    {"BOOK.MANAGER", "ブック.管理者", bkt_check_text, bkt_apply_manager, false},
    {"BOOK.TAG", "ブック.タグ", bkt_check_text, bkt_apply_keywords, false},
    {"BOOK.COMMENT", "ブック.コメント", bkt_check_text, bkt_apply_description, false},
    {"BOOK.TITLE", "ブック.タイトル", bkt_check_text, bkt_apply_title, false},
    {"BOOK.SUBJECT", "ブック.サブタイトル", bkt_check_text, bkt_apply_subject, false},
    {"BOOK.WRITE_PASSWORD", "ブック.書き込みパスワード", bkt_check_password, bkt_apply_write_password, false},
    {"BOOK.FONT.NAME", "ブック.フォント.名", bkt_check_none, bkt_apply_book_font_name, false},
    {"BOOK.FONT.SIZE", "ブック.フォント.サイズ", bkt_check_number, bkt_apply_book_font_size, false},
    {"BOOK.FONT.COLOR", "ブック.フォント.色", bkt_check_color, bkt_apply_book_font_color, false},
    {"BOOK.FONT.STYLE", "ブック.フォント.スタイル", bkt_check_none, bkt_apply_book_font_style, false},
    {"BOOK.FINAL", "ブック.最終版", bkt_check_switch, bkt_apply_final, false},
    {"BOOK.BACKUP", "ブック.バックアップ", bkt_check_switch, bkt_apply_backup, false},
    {"BOOK.RECALC", "ブック.再計算", bkt_check_switch, bkt_apply_recalc, false},
    {"BOOK.THUMBNAIL", "ブック.サムネイル", bkt_check_none, bkt_apply_thumbnail, false},
    {"PAPER.SIZE", "用紙.サイズ", bkt_check_none, bkt_apply_paper_size, false},
    {"PAPER.ORIENTATION", "用紙.方向", bkt_check_none, bkt_apply_orientation, false},
    {"PAPER.SCALE", "用紙.拡大縮小", bkt_check_number, bkt_apply_scale, false},
    {"PAPER.MARGIN.LEFT", "用紙.余白.左", bkt_check_number, bkt_apply_margin_left, false},
    {"PAPER.MARGIN.RIGHT", "用紙.余白.右", bkt_check_number, bkt_apply_margin_right, false},
    {"PAPER.MARGIN.TOP", "用紙.余白.上", bkt_check_number, bkt_apply_margin_top, false},
    {"PAPER.MARGIN.BOTTOM", "用紙.余白.下", bkt_check_number, bkt_apply_margin_bottom, false},
    {"PAPER.MARGIN.HEADER", "用紙.余白.ヘッダー", bkt_check_number, bkt_apply_margin_header, false},
    {"PAPER.MARGIN.FOOTER", "用紙.余白.フッター", bkt_check_number, bkt_apply_margin_footer, false},
    {"SHEET", "シート", bkt_check_none, bkt_apply_sheet, false},
    {"SHEET.NAME", "シート.名", bkt_check_none, bkt_apply_sheet, false},
    {"SHEET.DISPLAY", "シート.表示", bkt_check_none, bkt_apply_display, false},
    {"SHEET.HIDDEN", "シート.非表示", bkt_check_switch, bkt_apply_hidden, false},
    {"SHEET.HIDDEN_GRID", "シート.枠線非表示", bkt_check_switch, bkt_apply_hidden_grid, false},
    {"SHEET.HIDDEN_HEADER", "シート.ヘッダー非表示", bkt_check_switch, bkt_apply_hidden_header, false},
    {"SHEET.PASSWORD", "シート.パスワード", bkt_check_password, bkt_apply_sheet_password, false},
    {"SHEET.PROTECT", "シート.保護", bkt_check_switch, bkt_apply_protect, false},
    {"SHEET.ORDER", "シート.順", bkt_check_none, bkt_apply_order, false},
    {"SHEET.FROZEN_SPLIT", "シート.ウィンドウ枠固定", bkt_check_none, bkt_apply_frozen, false},
    {"SHEET.TAB.COLOR", "シート.タブ.色", bkt_check_color, bkt_apply_tab_color, false},
    {"SHEET.HEADER.LEFT", "シート.ヘッダー.左", bkt_check_hf_text, bkt_apply_hf_text, false},
    {"SHEET.HEADER.LEFT.FONT.COLOR", "シート.ヘッダー.左.フォント.色", bkt_check_color, bkt_apply_hf_font_color, false},
    {"SHEET.HEADER.LEFT.FONT.SIZE", "シート.ヘッダー.左.フォント.サイズ", bkt_check_number, bkt_apply_hf_font_size, false},
    {"SHEET.HEADER.LEFT.FONT.STYLE", "シート.ヘッダー.左.フォント.スタイル", bkt_check_none, bkt_apply_hf_font_style, false},
    {"SHEET.HEADER.LEFT.FONT.NAME", "シート.ヘッダー.左.フォント.名", bkt_check_none, bkt_apply_hf_font_name, false},
    {"SHEET.HEADER.CENTER", "シート.ヘッダー.中央", bkt_check_hf_text, bkt_apply_hf_text, false},
    {"SHEET.HEADER.CENTER.FONT.COLOR", "シート.ヘッダー.中央.フォント.色", bkt_check_color, bkt_apply_hf_font_color, false},
    {"SHEET.HEADER.CENTER.FONT.SIZE", "シート.ヘッダー.中央.フォント.サイズ", bkt_check_number, bkt_apply_hf_font_size, false},
    {"SHEET.HEADER.CENTER.FONT.STYLE", "シート.ヘッダー.中央.フォント.スタイル", bkt_check_none, bkt_apply_hf_font_style, false},
    {"SHEET.HEADER.CENTER.FONT.NAME", "シート.ヘッダー.中央.フォント.名", bkt_check_none, bkt_apply_hf_font_name, false},
    {"SHEET.HEADER.RIGHT", "シート.ヘッダー.右", bkt_check_hf_text, bkt_apply_hf_text, false},
    {"SHEET.HEADER.RIGHT.FONT.COLOR", "シート.ヘッダー.右.フォント.色", bkt_check_color, bkt_apply_hf_font_color, false},
    {"SHEET.HEADER.RIGHT.FONT.SIZE", "シート.ヘッダー.右.フォント.サイズ", bkt_check_number, bkt_apply_hf_font_size, false},
    {"SHEET.HEADER.RIGHT.FONT.STYLE", "シート.ヘッダー.右.フォント.スタイル", bkt_check_none, bkt_apply_hf_font_style, false},
    {"SHEET.HEADER.RIGHT.FONT.NAME", "シート.ヘッダー.右.フォント.名", bkt_check_none, bkt_apply_hf_font_name, false},
    {"SHEET.FOOTER.LEFT", "シート.フッター.左", bkt_check_hf_text, bkt_apply_hf_text, false},
    {"SHEET.FOOTER.LEFT.FONT.COLOR", "シート.フッター.左.フォント.色", bkt_check_color, bkt_apply_hf_font_color, false},
    {"SHEET.FOOTER.LEFT.FONT.SIZE", "シート.フッター.左.フォント.サイズ", bkt_check_number, bkt_apply_hf_font_size, false},
    {"SHEET.FOOTER.LEFT.FONT.STYLE", "シート.フッター.左.フォント.スタイル", bkt_check_none, bkt_apply_hf_font_style, false},
    {"SHEET.FOOTER.LEFT.FONT.NAME", "シート.フッター.左.フォント.名", bkt_check_none, bkt_apply_hf_font_name, false},
    {"SHEET.FOOTER.CENTER", "シート.フッター.中央", bkt_check_hf_text, bkt_apply_hf_text, false},
    {"SHEET.FOOTER.CENTER.FONT.COLOR", "シート.フッター.中央.フォント.色", bkt_check_color, bkt_apply_hf_font_color, false},
    {"SHEET.FOOTER.CENTER.FONT.SIZE", "シート.フッター.中央.フォント.サイズ", bkt_check_number, bkt_apply_hf_font_size, false},
    {"SHEET.FOOTER.CENTER.FONT.STYLE", "シート.フッター.中央.フォント.スタイル", bkt_check_none, bkt_apply_hf_font_style, false},
    {"SHEET.FOOTER.CENTER.FONT.NAME", "シート.フッター.中央.フォント.名", bkt_check_none, bkt_apply_hf_font_name, false},
    {"SHEET.FOOTER.RIGHT", "シート.フッター.右", bkt_check_hf_text, bkt_apply_hf_text, false},
    {"SHEET.FOOTER.RIGHT.FONT.COLOR", "シート.フッター.右.フォント.色", bkt_check_color, bkt_apply_hf_font_color, false},
    {"SHEET.FOOTER.RIGHT.FONT.SIZE", "シート.フッター.右.フォント.サイズ", bkt_check_number, bkt_apply_hf_font_size, false},
    {"SHEET.FOOTER.RIGHT.FONT.STYLE", "シート.フッター.右.フォント.スタイル", bkt_check_none, bkt_apply_hf_font_style, false},
    {"SHEET.FOOTER.RIGHT.FONT.NAME", "シート.フッター.右.フォント.名", bkt_check_none, bkt_apply_hf_font_name, false},
    {"SHEET.BACKGROUND", "シート.背景", bkt_check_none, bkt_apply_background, false},
    {"ZOOM", "ズーム", bkt_check_number, bkt_apply_zoom, false},
    {"AUTO_WIDTH", "列幅自動調整", bkt_check_switch, bkt_apply_auto_width, false},
    {".HEIGHT", ".高さ", bkt_check_number, bkt_apply_height, false},
    {".WIDTH", ".幅", bkt_check_number, bkt_apply_width, false},
    {".FORMAT", ".書式", bkt_check_none, bkt_apply_format, false},
    {".ALIGN", ".配置", bkt_check_none, bkt_apply_align, false},
    {".WRAP", ".折り返し", bkt_check_switch, bkt_apply_wrap, false},
    {".ROTATION", ".縦書き", bkt_check_switch, bkt_apply_rotation, false},
    {".DIRECTION", ".方向", bkt_check_number, bkt_apply_direction, false},
    {".INDENT", ".インデント", bkt_check_number, bkt_apply_indent, false},
    {".SHRINK", ".縮小", bkt_check_switch, bkt_apply_shrink, false},
    {".MERGE", ".結合", bkt_check_switch, bkt_apply_merge, false},
    {".NEWPAGE", ".改ページ", bkt_check_switch, bkt_apply_newpage, false},
    {".FONT.SIZE", ".フォント.サイズ", bkt_check_number, bkt_apply_font_size, false},
    {".FONT.COLOR", ".フォント.色", bkt_check_color, bkt_apply_font_color, false},
    {".FONT.NAME", ".フォント.名", bkt_check_none, bkt_apply_font_name, false},
    {".FONT.STYLE", ".フォント.スタイル", bkt_check_none, bkt_apply_font_style, false},
    {".FONT.DECORATION", ".フォント.デコレーション", bkt_check_none, bkt_apply_font_decoration, false},
    {".BORDER", ".罫線", bkt_check_none, bkt_apply_border, true},
    {".BORDER.COLOR", ".罫線.色", bkt_check_color, bkt_apply_border_color, true},
    {".BORDER.LEFT", ".罫線.左", bkt_check_none, bkt_apply_border_left, true},
    {".BORDER.LEFT.COLOR", ".罫線.左.色", bkt_check_color, bkt_apply_border_left_color, true},
    {".BORDER.RIGHT", ".罫線.右", bkt_check_none, bkt_apply_border_right, true},
    {".BORDER.RIGHT.COLOR", ".罫線.右.色", bkt_check_color, bkt_apply_border_right_color, true},
    {".BORDER.TOP", ".罫線.上", bkt_check_none, bkt_apply_border_top, true},
    {".BORDER.TOP.COLOR", ".罫線.上.色", bkt_check_color, bkt_apply_border_top_color, true},
    {".BORDER.BOTTOM", ".罫線.下", bkt_check_none, bkt_apply_border_bottom, true},
    {".BORDER.BOTTOM.COLOR", ".罫線.下.色", bkt_check_color, bkt_apply_border_bottom_color, true},
    {".BORDER.DIAGONAL_UP", ".罫線.斜上", bkt_check_none, bkt_apply_diagonal_up, true},
    {".BORDER.DIAGONAL_DOWN", ".罫線.斜下", bkt_check_none, bkt_apply_diagonal_down, true},
    {".FILL.COLOR", ".塗りつぶし.色", bkt_check_color, bkt_apply_fill_color, false},
    {".FILL.PATTERN.NAME", ".塗りつぶし.パターン.名", bkt_check_none, bkt_apply_pattern_name, false},
    {".FILL.PATTERN.COLOR", ".塗りつぶし.パターン.色", bkt_check_color, bkt_apply_pattern_color, false},
    {".FILL.GRADATION.KIND", ".塗りつぶし.グラデーション.種類", bkt_check_none, bkt_apply_gradient_kind, false},
    {".FILL.GRADATION.COLOR1", ".塗りつぶし.グラデーション.色1", bkt_check_color, bkt_apply_gradient_color1, false},
    {".FILL.GRADATION.COLOR2", ".塗りつぶし.グラデーション.色2", bkt_check_color, bkt_apply_gradient_color2, false},
    {".FILL.GRADATION.VARIATION", ".塗りつぶし.グラデーション.バリエーション", bkt_check_number,
     bkt_apply_gradient_variation, false},
    {".CSV", nullptr, bkt_check_csv_file, bkt_apply_csv, false},
    {".CHART", ".グラフ", bkt_check_none, bkt_apply_chart, false},
    {".UNPROTECT", ".保護解除", bkt_check_switch, bkt_apply_unprotect, false},
    {".TABLE", ".テーブル", bkt_check_none, bkt_apply_table, false},
    {".VALIDATION", ".入力規則", bkt_check_none, bkt_apply_validation, false},
    {".DATA_BAR", ".データバー", bkt_check_none, bkt_apply_data_bar, false},
    {".SPARKLINE", ".スパークライン", bkt_check_none, bkt_apply_sparkline, false},
    {".COMMENT", ".コメント", bkt_check_none, bkt_apply_comment, false},
    {".CONTROL", ".フォームコントロール", bkt_check_none, bkt_apply_control, false},
    {".SHAPE", ".図形", bkt_check_none, bkt_apply_shape, false},
};

// The keyword is passed apart from the row because one row yields an entry for each language. The
// text is copied into the entry, and snprintf would cut one longer than the field, which then
// could no longer match its full name.
XLS_PROPERTY make_row(const char* keyword, const table_row& row)
{
    XLS_PROPERTY p{};
    std::snprintf(p.keyword, sizeof p.keyword, "%s", keyword);
    p.check = row.check;
    p.apply = row.apply;
    return p;
}

// Whether a row's keyword matches the name; sets the target for dot keywords.
bool matches(const char* keyword, const std::string& name, std::string& target)
{
    // The target is cleared because the item is reused from row to row, and an earlier dot keyword
    // whose check passed the value on would otherwise leave its target behind.
    if (keyword[0] != '.') {
        target.clear();
        return bkt_same_word(keyword, name);
    }
    // Splits at the first dot, so the keyword itself may contain more of them: A1:B2.FONT.SIZE
    // gives the target A1:B2 and compares FONT.SIZE with the keyword after its own dot.
    size_t dot = name.find('.');
    if (dot == std::string::npos || !bkt_same_word(keyword + 1, std::string_view(name).substr(dot + 1))) {
        return false;
    }
    // Set only after the whole keyword has matched, so a failed comparison leaves the target
    // untouched.
    target = name.substr(0, dot);
    return true;
}

// What a book opened from a template can change: the template's cells keep the XML
// around them, so values and cell formats are written back, sheet settings are not.
bool allowed_in_template(bkt_apply_fn apply)
{
    // Compares functions, not keywords, so one entry covers both languages and aliases such as
    // BOOK and BOOK.NAME. A function not listed here is refused in a template. bkt_apply_sheet is
    // listed for selecting a sheet; it refuses by itself to add one.
    static const bkt_apply_fn allowed[] = {
        bkt_apply_book_name, bkt_apply_recalc, bkt_apply_sheet, bkt_apply_format, bkt_apply_align, bkt_apply_wrap,
        bkt_apply_rotation, bkt_apply_direction, bkt_apply_indent, bkt_apply_shrink, bkt_apply_font_size,
        bkt_apply_font_color, bkt_apply_font_name, bkt_apply_font_style, bkt_apply_font_decoration, bkt_apply_border,
        bkt_apply_border_color, bkt_apply_border_left, bkt_apply_border_left_color, bkt_apply_border_right,
        bkt_apply_border_right_color, bkt_apply_border_top, bkt_apply_border_top_color, bkt_apply_border_bottom,
        bkt_apply_border_bottom_color, bkt_apply_diagonal_up, bkt_apply_diagonal_down, bkt_apply_fill_color,
        bkt_apply_pattern_name, bkt_apply_pattern_color, bkt_apply_gradient_kind, bkt_apply_gradient_color1,
        bkt_apply_gradient_color2, bkt_apply_gradient_variation, bkt_apply_unprotect, bkt_apply_csv};
    for (bkt_apply_fn f : allowed) {
        if (f == apply) return true;
    }
    return false;
}

// No row matched: a range name gets BOKS-02100, anything else BOKS-02200.
int not_found(XLS_BOOK* book, const std::string& name, const std::string& value)
{
    std::fprintf(stderr, "bkt_configure_property() RTN_NOTFOUND cell_save=|%s| value=%s\n", name.c_str(),
                 value.c_str());
    int sections = 1;
    size_t start = 0;
    // Walks from dot to dot, measuring the section before each and counting one more. For
    // A1.FONT.SIZ the dots are at 2 and 7, the measured lengths are 2 and 7 - 3 = 4, and the count
    // ends at 3.
    for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
        if (dot - start > BKT_SECTION_LEN) {
            return bkt_fail(book, -9, 3009, {std::to_string(BKT_SECTION_LEN), name});
        }
        start = dot + 1;
        ++sections;
    }
    // Asked before the range test, so a name with too many sections gets its own error. The
    // longest keywords in the rows above have five, such as SHEET.HEADER.LEFT.FONT.COLOR.
    if (sections > 6) {
        return bkt_fail(book, -3, 2211, {name});
    }
    bkt_range range;
    // A name that parses as a range lacks a property after it, which deserves a different message
    // from an unknown keyword.
    if (bkt_parse_range(name, range) == 0) {
        return bkt_fail(book, -3, 2100, {name});
    }
    return bkt_fail(book, -3, 2200, {name});
}

}  // namespace

// Builds a new list on each call. Its order is the search order of bkt_configure_property: the
// static rows, then the chart options, then the chart reset.
std::vector<XLS_PROPERTY> bkt_property_rows()
{
    std::vector<XLS_PROPERTY> table;
    // Saves reallocation while the list is built; it is not a limit.
    table.reserve(550);
    for (const table_row& row : rows) {
        // Without a Japanese keyword there is one entry instead of two. This must come first,
        // since make_row would otherwise format a null pointer.
        if (row.japanese == nullptr) {
            table.push_back(make_row(row.english, row));
            continue;
        }
        // The two entries carry the same functions, so the flag affects their order in the list
        // and not which function runs.
        table.push_back(make_row(row.japanese_first ? row.japanese : row.english, row));
        table.push_back(make_row(row.japanese_first ? row.english : row.japanese, row));
    }
    // The loop keeps the returned vector alive until it ends, and make_row copies the keywords, so
    // the list does not depend on that vector afterwards. The options share one check and one
    // apply function, which leaves item.keyword to tell them apart.
    for (const auto& [english, japanese] : bkt_chart_option_keywords()) {
        table_row row{english, japanese, bkt_check_none, bkt_apply_chart_option, false};
        table.push_back(make_row(english, row));
        table.push_back(make_row(japanese, row));
    }
    // Given the same row form as the others so that it can go through make_row.
    table_row reset{"CHART.RESET", "グラフ.リセット", bkt_check_none, bkt_apply_chart_reset, false};
    table.push_back(make_row(reset.english, reset));
    table.push_back(make_row(reset.japanese, reset));
    return table;
}

// Runs one property on the book and returns 0 or an error code. The steps are match, check,
// template test, sheet test and apply; the last is reached only when the others have passed, so a
// refusal by any of them comes before the book is changed by the apply function.
int bkt_configure_property(XLS_BOOK* book, const std::string& name, const std::string& value)
{
    bkt_item item;
    item.book = book;
    // Taken from the book at the start of each call, which is how a sheet chosen by an earlier
    // SHEET property reaches this one. It may be out of range when the book has no sheet; the
    // tests below and need_sheet deal with that.
    item.sheet = book->sheet_index;
    // Keeps the full name as given, target included, for functions that serve several keywords and
    // for error messages.
    item.keyword = name;
    for (const XLS_PROPERTY& row : book->model->properties) {
        if (!matches(row.keyword, name, item.target)) {
            continue;
        }
        // Copied afresh for each matching row, because a check may alter it, as bkt_check_file
        // does when it adds the ending, and the next row must start from the caller's value.
        item.value = value;
        // Done before the check, so lengths, numbers and words are judged without the surrounding
        // quotes.
        bkt_strip_quotes(item.value);
        int rc = row.check(item);
        // Lets several rows share a keyword, each taking the values its check accepts. If the last
        // of them passes too, the name ends in not_found.
        if (rc == BKT_NEXT_ROW) {
            continue;
        }
        if (rc != 0) {
            // Returned as it is, even when it is -9; the translation below applies to the apply
            // function's result.
            return rc;
        }
        // Comes after the check, so in a template a bad value is reported as such before the
        // property itself is refused.
        if (book->template_mode == XLS_FLAG_ON && !allowed_in_template(row.apply)) {
            return bkt_fail(book, -3, 2200, {name});
        }
        // The functions behind dot keywords index the sheet list without a test and rely on this
        // one. Plain keywords are left out because some must work without a sheet, such as BOOK,
        // or SHEET when it adds the first one; those that need a sheet ask need_sheet.
        bool needs_sheet = row.keyword[0] == '.';
        if (needs_sheet && (item.sheet < 0 || item.sheet >= static_cast<int>(book->model->sheets.size()))) {
            return bkt_fail(book, -3, 2320, {name});
        }
        rc = row.apply(item);
        // Overflow has its own code for the caller: -9 becomes BKT_API_OVERFLOW, while 0 and -3
        // pass through unchanged.
        return rc == -9 ? BKT_API_OVERFLOW : rc;
    }
    // Reached when no keyword matched, or when every row that did passed the value on.
    return not_found(book, name, value);
}
