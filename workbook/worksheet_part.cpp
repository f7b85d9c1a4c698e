// xl/worksheets/sheet%d.xml: head, columns, rows of cells, merges and page setup.
#include "workbook/package_writer.h"

#include "workbook/book_sheets.h"
#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/formula_eval.h"
#include "workbook/hyperlinks.h"
#include "workbook/sheet_rules.h"
#include "workbook/sheet_tables.h"
#include "workbook/row_spill.h"
#include "workbook/style_records.h"
#include "workbook/template_package.h"
#include "workbook/xml_scan.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Writes one worksheet as XML from top to bottom and, in a separate call, its relationships.
// bkt_xml_worksheet measures the sheet and writes head, rows and tail in that order; a sheet from
// a template keeps its own head and tail around newly written rows. row_writer gathers the rows in
// a buffer that is emptied between them, and spilled rows are read back from their file on the
// way. The shared strings must be written earlier, because cells find their positions in
// package.sst_map. The tail and bkt_write_sheet_rels both take ids from bkt_plan_sheet_rels, so
// that they match.
int max_columns(const bkt_sheet& sheet)
{
    int widest = 0;
    for (int r = 0; r < sheet.used_rows && r < static_cast<int>(sheet.rows.size()); ++r) {
        widest = std::max(widest, sheet.rows[r].used);
    }
    return widest;
}

// Opens the worksheet element, which tail_section closes. last_row and last_col are counts and not
// indexes; 0 in either means there are no cells.
std::string sheet_head(const bkt_sheet& sheet, bool selected, int last_row, int last_col)
{
    std::string x = BKT_XML_DECLARATION;
    x += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    // Collected first, because the sheetPr element is written only when it has something in it. A
    // tab colour code of -2 adds nothing.
    std::string pr;
    if (sheet.tab_color.code != -2) {
        pr += "<tabColor rgb=\"" + bkt_color_argb(sheet.tab_color) + "\"/>";
    }
    if (sheet.fit_width > 0 || sheet.fit_height > 0) {
        pr += "<pageSetUpPr fitToPage=\"1\"/>";
    }
    if (!pr.empty()) {
        x += "<sheetPr>" + pr + "</sheetPr>";
    }
    // bkt_cell_text counts from 0, so 10 rows and 3 columns ask for cell (9, 2) and give A1:C10. A
    // sheet without cells gets A1:A1.
    x += "<dimension ref=\"A1:" + (last_row > 0 && last_col > 0 ? bkt_cell_text(last_row - 1, last_col - 1) : "A1") + "\"/>";
    std::string inner;
    // A frozen_row of 0 or more switches the panes on, and a direction that is 0 gets no split
    // attribute. With frozen_row 2 and frozen_col 0, ySplit is 2, the scrolling part starts at A3
    // and the active pane is bottomLeft.
    if (sheet.frozen_row >= 0) {
        std::string cell = bkt_cell_text(sheet.frozen_row, sheet.frozen_col);
        std::string pane = "<pane";
        if (sheet.frozen_col > 0) pane += " xSplit=\"" + std::to_string(sheet.frozen_col) + "\"";
        if (sheet.frozen_row > 0) pane += " ySplit=\"" + std::to_string(sheet.frozen_row) + "\"";
        const char* active = sheet.frozen_row > 0 && sheet.frozen_col > 0 ? "bottomRight"
                             : sheet.frozen_row > 0                        ? "bottomLeft"
                                                                           : "topRight";
        inner = pane + " topLeftCell=\"" + cell + "\" activePane=\"" + active + "\" state=\"frozen\"/><selection pane=\"" +
                active + "\"/>";
    } else {
        inner = "<selection activeCell=\"A1\" sqref=\"A1\" />";
    }
    // Indexed directly by sheet.view, which therefore has to be 0, 1 or 2.
    static const char* const views[] = {"", " view=\"pageLayout\"", " view=\"pageBreakPreview\""};
    x += "<sheetViews><sheetView tabSelected=\"" + std::string(selected ? "1" : "0") + "\" zoomScale=\"" +
         std::to_string(sheet.zoom) + "\" workbookViewId=\"0\" showGridLines=\"" + (sheet.grid ? "1" : "0") + "\"" +
         (sheet.hidden_header ? " showRowColHeaders=\"0\"" : "") + views[sheet.view] + ">" + inner +
         "</sheetView></sheetViews>";
    char format[96];
    // Heights are kept in hundredths: a default_height of 1350 is written as 13.5.
    std::snprintf(format, sizeof format, "<sheetFormatPr customHeight=\"1\" defaultRowHeight=\"%.1f\"/>",
                  sheet.default_height / 100.0);
    return x + format;
}

// A template's head with the dimension that covers the cells now in the sheet.
std::string template_head(const bkt_template_sheet& t, int last_row, int last_col)
{
    std::string head = t.head;
    size_t pos = bkt_xml_find(head, "dimension", 0);
    size_t end = pos == std::string::npos ? pos : bkt_xml_tag_end(head, pos);
    // A head in which no complete dimension tag is found is returned as it was.
    if (end != std::string::npos) {
        std::string ref = "A1:" + (last_row > 0 && last_col > 0 ? bkt_cell_text(last_row - 1, last_col - 1) : "A1");
        head.replace(pos, end - pos, "<dimension ref=\"" + ref + "\"/>");
    }
    return head;
}

// Neighbouring columns with equal width, style and hidden flag share one col element. Widths of
// 10, 10 and 12 with nothing else set give one element for columns 1 to 2 and another for column
// 3.
std::string cols_section(const bkt_sheet& sheet, int widest)
{
    if (!sheet.cols_needed) {
        return "";
    }
    // Covers the stored widths or the widest row, whichever reaches further. Columns past the
    // stored widths count as 8.98 wide.
    size_t count = std::max<size_t>(sheet.widths.size(), static_cast<size_t>(widest));
    auto width_of = [&](size_t c) { return c < sheet.widths.size() ? sheet.widths[c] : 8.98; };
    // col_style is either empty or long enough for each column asked for; it is indexed by column
    // here and again in row_writer::cell.
    auto style_of = [&](size_t c) { return sheet.col_style.empty() ? -1 : sheet.col_style[c]; };
    auto hidden_of = [&](size_t c) { return c < sheet.col_hidden.size() && sheet.col_hidden[c]; };
    std::string x = "<cols>";
    for (size_t c = 0; c < count;) {
        size_t end = c;
        while (end + 1 < count && width_of(end + 1) == width_of(c) && style_of(end + 1) == style_of(c) &&
               hidden_of(end + 1) == hidden_of(c)) {
            ++end;
        }
        // A stored width of 0 is written as 8.38 and a negative one as 0. The grouping above
        // compares the stored values, before this step.
        double w = width_of(c) == 0 ? 8.38 : width_of(c) < 0 ? 0 : width_of(c);
        char col[256];
        // The temporary string behind the style's c_str() lives until the whole snprintf call has
        // ended, so the pointer stays good for as long as it is read.
        std::snprintf(col, sizeof col, "<col min=\"%zu\" max=\"%zu\" width=\"%.3f\" bestFit=\"1\" %s%s customWidth=\"1\"/>",
                      c + 1, end + 1, w,
                      style_of(c) >= 0 ? (" style=\"" + std::to_string(style_of(c)) + "\"").c_str() : "",
                      hidden_of(c) ? " hidden=\"1\"" : "");
        x += col;
        c = end + 1;
    }
    return x + "</cols>";
}

// The cell format a merged cell other than the first is written with, or -2 when not merged.
int merged_style(const bkt_sheet& sheet, int row, int column)
{
    for (const bkt_range& m : sheet.merges) {
        // The first cell is left out so that it is written normally, with its value. For a merge
        // of A1:B2 the cells B1, A2 and B2 match, and A1 gives -2.
        if (row >= m.r1 && row <= m.r2 && column >= m.c1 && column <= m.c2 && !(row == m.r1 && column == m.c1)) {
            // The index is within rows, because the row being written is there and m.r1 is not
            // below it. A top row too short to hold the first cell counts as having no format,
            // which gives 0.
            const bkt_row& top = sheet.rows[m.r1];
            int xf = m.c1 < static_cast<int>(top.cells.size()) ? top.cells[m.c1].xf : -1;
            return xf < 0 ? 0 : xf;
        }
    }
    return -2;
}

// Appends the digits without making a temporary string. 24 characters hold any 64-bit number with
// its sign, so to_chars does not run out of room.
void append_int(std::string& out, long long n)
{
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end - digits);
}

// Turns rows into XML text at the end of buffer; the caller writes the buffer out and clears it.
// row sets row_number before it calls cell, which builds the cell names from it.
struct row_writer {
    const bkt_package& package;
    const bkt_sheet& sheet;
    std::string buffer;
    std::vector<std::string> letters;  // column letters, made once per sheet
    std::string row_number;            // 1-based, of the row being written

    // The attributes a template gave a row, which it keeps.
    const std::string* template_row(int r) const
    {
        if (!sheet.tmpl) return nullptr;
        auto it = sheet.tmpl->row_attributes.find(r);
        return it != sheet.tmpl->row_attributes.end() ? &it->second : nullptr;
    }

    // Extends the list up to the column asked for, so later lookups are a plain index. The
    // reference returned holds only until a later call makes the list grow.
    const std::string& column_letters(int column)
    {
        while (static_cast<int>(letters.size()) <= column) {
            letters.push_back(bkt_column_letters(static_cast<int>(letters.size())));
        }
        return letters[column];
    }

    void cell(int row, int column, const bkt_cell& c, int row_style)
    {
        std::string name = column_letters(column) + row_number;
        if (!sheet.merges.empty()) {
            // A covered cell is written with the format alone, and whatever value it holds is left
            // out.
            int merged = merged_style(sheet, row, column);
            if (merged != -2) {
                buffer += "<c r=\"" + name + "\" s=\"" + std::to_string(merged) + "\"/>";
                return;
            }
        }
        // The test is for exactly -1, since a format of -2 or less is a template's: an empty cell
        // that has one must still be written to keep its look.
        if (c.type == CELL_EMPTY && c.xf == -1) {
            return;
        }
        // A cell written without a format would show the general one, not its row's
        // or column's, so it takes those explicitly.
        int xf = c.xf >= 0 ? c.xf : row_style;
        // The order of preference is the cell's own format, then the row's, then the column's,
        // which may be -1 as well and then leaves the attribute out.
        if (xf < 0 && !sheet.col_style.empty()) {
            xf = sheet.col_style[column];
        }
        buffer += "<c r=\"";
        buffer += name;
        buffer += '"';
        if (xf >= 0 || c.xf <= -2) {
            // A template cell keeps its template's format (stored as -2 - index); the
            // book's own formats follow the template's.
            buffer += " s=\"";
            // A stored -7 is the template's format 5, written without the offset. The book's
            // format 3 becomes 23 when xf_offset is 20.
            append_int(buffer, c.xf <= -2 ? -2 - c.xf : xf + package.xf_offset);
            buffer += '"';
        }
        switch (c.type) {
        case CELL_EMPTY: buffer += "/>"; return;
        case CELL_TEMPLATE: {
            std::string_view attributes, content;
            bkt_template_cell_parts(c, attributes, content);
            buffer += attributes;
            // Declared outside the if because content becomes a view into it, and that view is
            // still read further down.
            std::string uncached;
            if (bkt_template_formula(c)) {
                // The value saved with the template may be stale now: readers calculate it anew.
                uncached = bkt_template_formula_only(content);
                content = uncached;
            }
            if (content.empty()) {
                buffer += "/>";
            } else {
                buffer += '>';
                buffer += content;
                buffer += "</c>";
            }
            return;
        }
        case CELL_TEXT:
            buffer += " t=\"str\"><v>";
            bkt_xml_escape_append(buffer, c.text, 1);
            buffer += "</v></c>";
            return;
        case CELL_INLINE:
            // Written as the shared strings write theirs, line breaks kept.
            buffer += c.text.find(' ') != std::string::npos ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                                             : " t=\"inlineStr\"><is><t>";
            bkt_xml_escape_append(buffer, c.text, 2);
            buffer += "</t></is></c>";
            return;
        case CELL_SHARED:
            buffer += " t=\"s\"><v>";
            // c.whole is the string's number in the book, and sst_map turns it into the position
            // it was written at, so the map must be filled before any worksheet is written.
            append_int(buffer, package.sst_map[c.whole]);
            buffer += "</v></c>";
            return;
        case CELL_DATE:
            buffer += "><v>";
            append_int(buffer, c.whole);
            buffer += "</v></c>";
            return;
        case CELL_DATETIME:
        case CELL_TIME:
        case CELL_TIME_SECONDS: {
            // The whole number comes from c.whole, and the text supplies just the fraction from
            // its point on: 45000 with the text 0.5 gives 45000.5. A text without a point adds
            // nothing.
            size_t point = c.text.find('.');
            buffer += "><v>" + std::to_string(c.whole) + (point == std::string::npos ? "" : c.text.substr(point)) + "</v></c>";
            return;
        }
        case CELL_FORMULA:
            // No value element follows, so the result is left for the reader to calculate.
            buffer += "><f>";
            bkt_xml_escape_append(buffer, c.text, 1);
            buffer += "</f></c>";
            return;
        case CELL_FORMULA_VALUE: {
            const bkt_cached* cached = bkt_cached_value(sheet, row, column);
            // The type goes into the tag while it is still open, so it has to be empty or a
            // complete attribute with its leading space. Without a cached value the v element
            // below stays empty.
            buffer += cached != nullptr ? cached->type : "";
            buffer += "><f>";
            bkt_xml_escape_append(buffer, c.text, 1);
            buffer += "</f><v>";
            if (cached != nullptr) bkt_xml_escape_append(buffer, cached->value, 1);
            buffer += "</v></c>";
            return;
        }
        default:
            // The text goes out unescaped, so the types that end up here must hold text that can
            // stand in XML as it is, as a number can.
            buffer += "><v>";
            buffer += c.text;
            buffer += "</v></c>";
        }
    }

    // The cells are passed apart from the line because those of a spilled row come from the file,
    // while height, style and hidden flag still come from the line.
    void row(int r, const bkt_row& line, const std::vector<bkt_cell>& cells, int used)
    {
        row_number = std::to_string(r + 1);
        buffer += "<row r=\"" + row_number + "\" spans=\"1:";
        // At least 1, because a row without cells would otherwise get the reversed range 1:0.
        append_int(buffer, std::max(used, 1));
        buffer += '"';
        const std::string* kept = template_row(r);
        // The template's attributes are appended whole and stand in for the row's own height,
        // hidden flag and style, so none of these is given twice.
        if (kept != nullptr) {
            buffer += *kept;
        } else if (line.height >= 0) {
            char ht[80];
            std::snprintf(ht, sizeof ht, " %s ht=\"%lf\" customHeight=\"1\"", line.hidden ? "hidden=\"1\"" : "",
                          line.height / 100.0);
            buffer += ht;
        } else if (line.hidden) {
            buffer += " hidden=\"1\"";
        }
        if (line.style >= 0 && kept == nullptr) {
            buffer += " s=\"" + std::to_string(line.style) + "\" customFormat=\"1\"";
        }
        // mark is the place before the tag's closing bracket and content the place after it. If no
        // cell added text, the buffer still ends at content; it is then cut back to mark and the
        // row becomes an empty tag.
        size_t mark = buffer.size();
        buffer += ">";
        size_t content = buffer.size();
        for (int c = 0; c < used; ++c) {
            cell(r, c, cells[c], line.style);
        }
        if (buffer.size() == content) {
            buffer.resize(mark);
            buffer += "/>";  // a row with a height or style of its own and no cells
        } else {
            buffer += "</row>";
        }
    }
};

// Spilled rows come back from the file; cells put there later are laid over them.
int spilled_cells(bkt_sheet& sheet, int r, std::vector<bkt_cell>& cells)
{
    int number = -1;
    // The file is read in sequence, one row for each call, so spilled rows must be asked for in
    // the order they are stored, after a rewind. A number other than r means the two are out of
    // step, and the call fails instead of giving another row's cells.
    int rc = bkt_read_spilled_row(sheet, number, cells);
    if (rc != 0 || number != r) {
        return -102;
    }
    const bkt_row& line = std::as_const(sheet).rows[r];
    // Cells put in later may reach further right than the spilled ones, so the list grows to hold
    // them.
    if (cells.size() < line.cells.size()) {
        cells.resize(line.cells.size());
    }
    for (size_t c = 0; c < line.cells.size(); ++c) {
        // An empty cell with a format of its own counts as a later change and replaces the spilled
        // cell, value included. An empty one without such a format lets the spilled cell through.
        if (line.cells[c].type != CELL_EMPTY || line.cells[c].xf >= 0) {
            cells[c] = line.cells[c];
        }
    }
    return 0;
}

// The file format fixes the sequence of a worksheet's elements: protection, merges, conditional
// formats, validations, links, page setup, header and footer, breaks, drawings, controls, tables,
// extensions. A new section has to go in at its proper place, because readers may reject a sheet
// whose elements are out of order.
std::string tail_section(const bkt_model& model, const bkt_sheet& sheet, const bkt_sheet_rels& rels,
                         const std::string& controls)
{
    std::string x;
    if (sheet.protect) {
        // In this element a 0 means that the action is not locked, so protecting the sheet still
        // permits the actions listed here.
        x += "<sheetProtection sheet=\"1\" formatCells=\"0\" formatColumns=\"0\" formatRows=\"0\" insertColumns=\"0\" "
             "insertRows=\"0\" insertHyperlinks=\"0\" deleteColumns=\"0\" deleteRows=\"0\" sort=\"0\" autoFilter=\"0\" "
             "pivotTables=\"0\"";
        if (!sheet.password.empty()) {
            x += " password=\"" + sheet.password + "\"";
        }
        x += "/>";
    }
    if (!sheet.merges.empty()) {
        x += "<mergeCells count=\"" + std::to_string(sheet.merges.size()) + "\">";
        for (const bkt_range& m : sheet.merges) {
            x += "<mergeCell ref=\"" + bkt_cell_text(m.r1, m.c1) + ":" + bkt_cell_text(m.r2, m.c2) + "\"/>";
        }
        x += "</mergeCells>";
    }
    x += bkt_conditional_formats(sheet);
    x += bkt_validations_section(sheet);
    x += bkt_hyperlinks_section(sheet);
    // sheet.paper indexes the first table from 0 to 5 and the second from 11 to 15: 3 gives 8, and
    // 12 gives 4412. Any other value falls back to 9.
    static const int paper_codes[] = {4401, 4403, 66, 8, 9, 11};
    static const int b_codes[] = {4410, 4412, 4414, 12, 13};
    int paper = sheet.paper >= 0 && sheet.paper <= 5 ? paper_codes[sheet.paper]
                : sheet.paper >= 11 && sheet.paper <= 15 ? b_codes[sheet.paper - 11] : 9;
    char setup[512];
    // Either a scale or a page fit is written, not both; a scale other than 100 takes precedence.
    std::string scale = sheet.scale != 100 ? "scale=\"" + std::to_string(sheet.scale) + "\" "
                                           : "fitToWidth=\"" + std::to_string(sheet.fit_width) + "\" fitToHeight=\"" +
                                                 std::to_string(sheet.fit_height) + "\" ";
    std::snprintf(setup, sizeof setup,
                  "<pageMargins left=\"%lf\" right=\"%lf\" top=\"%lf\" bottom=\"%lf\" header=\"%lf\" footer=\"%lf\" />"
                  "<pageSetup paperSize=\"%d\" %sorientation=\"%s\" verticalDpi=\"%d\" r:id=\"rId%d\"/>",
                  sheet.margin_left, sheet.margin_right, sheet.margin_top, sheet.margin_bottom, sheet.margin_header,
                  sheet.margin_footer, paper, scale.c_str(), sheet.landscape ? "landscape" : "portrait", 200,
                  rels.printer);
    x += setup;
    x += bkt_header_footer_section(model, sheet);
    // Holds row indexes from 0, and a break lies above the row its id names: index 10 puts the
    // break between rows 10 and 11 as the user counts them.
    std::vector<int> row_breaks;
    for (int r = 0; r < sheet.used_rows && r < static_cast<int>(sheet.rows.size()); ++r) {
        if (sheet.rows[r].page_break) {
            row_breaks.push_back(r);
        }
    }
    auto breaks = [&](const char* tag, const std::vector<int>& at, int max) {
        if (at.empty()) {
            return;
        }
        // The total and the manual count are the same number because each break written here is
        // marked as manual.
        std::string n = std::to_string(at.size());
        x += std::string("<") + tag + " count=\"" + n + "\" manualBreakCount=\"" + n + "\">";
        for (int id : at) {
            x += "<brk id=\"" + std::to_string(id) + "\" max=\"" + std::to_string(max) + "\" man=\"1\"/>";
        }
        x += std::string("</") + tag + ">";
    };
    // The last index along the break, counted from 0: a row break runs across 16384 columns and a
    // column break down 1048576 rows.
    breaks("rowBreaks", row_breaks, 16383);
    breaks("colBreaks", sheet.col_breaks, 1048575);
    // Here and in the next two tests an id of 0 means that the sheet has no such part, and the
    // element is left out.
    if (rels.drawing > 0) {
        x += "<drawing r:id=\"rId" + std::to_string(rels.drawing) + "\"/>";
    }
    if (rels.vml > 0) {
        x += "<legacyDrawing r:id=\"rId" + std::to_string(rels.vml) + "\"/>";
    }
    if (rels.background > 0) {
        x += "<picture r:id=\"rId" + std::to_string(rels.background) + "\" />";
    }
    x += controls;
    x += bkt_table_parts(sheet, bkt_sheet_rels_of(sheet).tables);
    x += bkt_sheet_extensions(sheet);
    return x + "</worksheet>";
}

}  // namespace

int bkt_xml_worksheet(bkt_package& package, int index)
{
    bkt_sheet& sheet = package.book->model->sheets[index];
    // Rows are only read here: a block of spilled rows that was let go stays so.
    const bkt_row_list<bkt_row>& rows = sheet.rows;
    int widest = max_columns(sheet);
    int last_row = 0;
    for (int r = sheet.used_rows - 1; r >= 0 && r < static_cast<int>(rows.size()); --r) {
        if (rows[r].used > 0 || rows[r].spilled) {
            last_row = r + 1;
            break;
        }
    }
    if (sheet.spilled_rows > 0) {
        // Puts the file back at its first row for the reads in the loop below. It happens before
        // the part is opened, so a failure here has no open part to close.
        if (bkt_rewind_spill(sheet) != 0) {
            return bkt_fail_internal(package.book, -102, "bkt_xml_worksheet() tempfile pointer is NULL");
        }
        // The spilled rows keep their own greatest width, which must count too for the dimension
        // and the column list.
        widest = std::max(widest, sheet.spilled_width);
    }
    bkt_part part;
    // Without a template the file number is the sheet's index plus 1. bkt_write_sheet_rels builds
    // its names by the same rule, and the two must agree, since a relationships part belongs to
    // its sheet by name.
    std::string name = sheet.tmpl ? sheet.tmpl->part : "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml";
    int rc = bkt_part_open(package, name, part);
    if (rc != 0) {
        return rc;
    }
    if (sheet.tmpl) {
        bkt_part_write(part, template_head(*sheet.tmpl, last_row, std::min(widest, BKT_MAX_COLUMNS)));
    } else {
        // The first visible sheet is the one tab marked as selected.
        bkt_part_write(part, sheet_head(sheet, index == bkt_first_visible_sheet(*package.book->model), last_row,
                                        std::min(widest, BKT_MAX_COLUMNS)));
        bkt_part_write(part, cols_section(sheet, widest));
    }
    bkt_part_write(part, "<sheetData>");
    // The writer keeps references to the package and the sheet and is used for this one sheet, so
    // its column letters are made once.
    row_writer writer{package, sheet, {}, {}, {}};
    std::vector<bkt_cell> cells;
    for (int r = 0; r < sheet.used_rows && r < static_cast<int>(rows.size()); ++r) {
        const bkt_row& line = rows[r];
        if (line.spilled) {
            // A row that cannot be read back ends the whole sheet, and the part is closed before
            // the error is returned.
            if (spilled_cells(sheet, r, cells) != 0) {
                bkt_part_close(part);
                return bkt_fail_internal(package.book, -102, "bkt_xml_worksheet() read sheet tempfile");
            }
            writer.row(r, line, cells, static_cast<int>(cells.size()));
        } else if (line.used > 0 || writer.template_row(r) != nullptr) {
            writer.row(r, line, line.cells, line.used);
        }
        // Writes out whenever 64 KB have gathered, which keeps memory use low on large sheets.
        // This may happen only between rows, because row cuts the buffer back to a position it
        // remembered.
        if (writer.buffer.size() >= 1 << 16) {
            bkt_part_write(part, writer.buffer);
            writer.buffer.clear();
        }
    }
    bkt_part_write(part, writer.buffer);
    bkt_part_write(part, "</sheetData>");
    // A template's tail goes out as stored. The relationships and controls are planned only for a
    // sheet without a template, as just one branch is evaluated.
    bkt_part_write(part, sheet.tmpl ? sheet.tmpl->tail
                                    : tail_section(*package.book->model, sheet, bkt_plan_sheet_rels(package, index),
                                                   bkt_controls_element(package, index)));
    rc = bkt_part_close(part);
    // Only a sheet with a template is added to the list here, and only after its part was closed
    // without error.
    if (rc == 0 && sheet.tmpl) {
        package.parts.push_back(name);
    }
    return rc;
}

// Writes the targets for the ids that tail_section put into the sheet, so both must plan from the
// same state of the book. The printer settings are named for each sheet, as the page setup always
// refers to them.
int bkt_write_sheet_rels(bkt_package& package, int index)
{
    const bkt_sheet& sheet = package.book->model->sheets[index];
    std::string k = std::to_string(index + 1);
    bkt_sheet_rels rels = bkt_plan_sheet_rels(package, index);
    std::string x = BKT_XML_DECLARATION;
    x += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    x += bkt_hyperlink_relationships(sheet);
    x += "<Relationship Id=\"rId" + std::to_string(rels.printer) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings\" "
         "Target=\"../printerSettings/printerSettings" + k + ".bin\"/>";
    // Takes the table ids from bkt_sheet_rels_of, as the tail does for its table parts, so that
    // each table part in the sheet finds its relationship.
    x += bkt_table_relationships(sheet, bkt_sheet_rels_of(sheet).tables);
    x += bkt_sheet_drawing_relationships(package, index);
    x += bkt_sheet_legacy_relationships(package, index);
    x += "</Relationships>";
    return bkt_write_part(package, "xl/worksheets/_rels/sheet" + k + ".xml.rels", x);
}
