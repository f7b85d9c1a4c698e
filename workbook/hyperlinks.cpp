// BOKS_external_hyperlink, BOKS_sheet_hyperlink and BOKS_book_hyperlink, and how links
// are written into the sheet and its relationship part.
#include "workbook/hyperlinks.h"

#include "workbook/book_guard.h"
#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/package_writer.h"
#include "workbook/reference_expressions.h"

namespace {

// Links to a place in the same book need only a location; links to a URL or another file keep
// their target in the relationship part. The id count and both writers below use this one test,
// which keeps their numbering in step.
bool needs_relationship(const bkt_link& link) { return link.kind != LINK_PLACE; }

// A URL without a scheme that reads as a mail address: "@" and a later ".".
std::string link_url(std::string url)
{
    size_t at = url.find('@');
    // A URL with "://" may hold an "@" of its own, for example before the host name, and must not
    // get the mail prefix.
    bool scheme = url.find("://") != std::string::npos || url.compare(0, 7, "mailto:") == 0;
    if (!scheme && at != std::string::npos && url.find('.', at) != std::string::npos) {
        url = "mailto:" + url;
    }
    return url;
}

// 'Sheet'!A1 with the quotes of the name doubled.
std::string place(const std::string& sheet, const std::string& cell)
{
    std::string quoted;
    // A sheet named It's with cell A1 gives 'It''s'!A1; a single quote left as it is would end the
    // name early.
    for (char c : sheet) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return "'" + quoted + "'!" + cell;
}

// The cell of a link: a used cell of the current sheet, references may be computed.
int link_cell(XLS_BOOK* book, const char* text, int& row, int& column)
{
    std::string name = bkt_to_utf8(book->model->charset, text != nullptr ? text : "");
    // Checked before the references are expanded and before the current sheet is fetched, as both
    // come after a valid sheet index.
    if (book->sheet_index < 0 || book->sheet_index >= static_cast<int>(book->model->sheets.size())) {
        return bkt_fail(book, -3, 2300, {name});
    }
    int rc = bkt_expand_references(book, name);
    if (rc != 0) {
        return rc;
    }
    if (bkt_parse_cell(name, row, column) != 0) {
        return bkt_fail(book, -3, 2300, {name});
    }
    const bkt_sheet& sheet = bkt_current_sheet(book);
    // The order matters: the row is checked against the row list before that row's used count is
    // read. With a used count of 3, columns 0 to 2 are accepted. This case returns -3 without
    // setting a message here.
    if (row >= sheet.used_rows || row >= static_cast<int>(sheet.rows.size()) || column >= sheet.rows[row].used) {
        return -3;
    }
    return 0;
}

int target_place(XLS_BOOK* book, const char* sheet_text, const char* cell_text, std::string& out)
{
    std::string sheet = bkt_to_utf8(book->model->charset, sheet_text != nullptr ? sheet_text : "");
    std::string cell = bkt_to_utf8(book->model->charset, cell_text != nullptr ? cell_text : "");
    if (sheet.size() > XLS_SHEET_LEN) {
        return bkt_fail(book, BKT_API_OVERFLOW, 3009, {std::to_string(XLS_SHEET_LEN), "bkt_set_hyperlink() XLS_SHEET_LEN"});
    }
    int r, c;
    bkt_range range;
    // Only the form is checked, as a cell or else as a range; the parsed numbers are dropped and
    // the text goes into the location as given. Whether the sheet exists is not looked up.
    if (bkt_parse_cell(cell, r, c) != 0 && bkt_parse_range(cell, range) != 0) {
        return bkt_fail(book, -3, 2300, {cell});
    }
    out = place(sheet, cell);
    return 0;
}

// The common frame of the three API calls, which differ only in how they fill the link. Once
// bkt_enter has succeeded, each return goes through bkt_leave; when it fails, its code is returned
// directly.
template <typename Make>
int add_link(XLS_BOOK* book, const char* cell, Make make)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        if (book->template_mode == XLS_FLAG_ON) {
            return bkt_leave(book, bkt_fail(book, -3, 2200, {"HYPERLINK"}));  // the template's sheets keep their links
        }
        int row, column;
        rc = link_cell(book, cell, row, column);
        bkt_link link;
        // Each step runs only if the one before gave 0, so a bad cell or target leaves the sheet's
        // links as they were.
        if (rc == 0) rc = make(link);
        if (rc == 0) rc = bkt_add_hyperlink(book, book->sheet_index, row, column, std::move(link));
        return bkt_leave(book, rc);
    });
}

}  // namespace

int bkt_add_hyperlink(XLS_BOOK* book, int sheet_index, int row, int column, bkt_link link)
{
    // The sheet index is used unchecked, so callers must have validated it.
    bkt_sheet& sheet = book->model->sheets[sheet_index];
    link.row = row;
    link.column = column;
    // A second link on the same cell replaces the first, as readers keep one per cell.
    for (bkt_link& old : sheet.links) {
        if (old.row == row && old.column == column) {
            // Replaced in place, so the link keeps its position in the list, and the list order
            // decides the relationship ids.
            old = std::move(link);
            return 0;
        }
    }
    sheet.links.push_back(std::move(link));
    // The link is kept even when the sheet holds no such cell, which can happen under a picture;
    // only the look is skipped then. A cell with a format of its own, 0 or above, keeps it.
    if (row < static_cast<int>(sheet.rows.size()) && column < static_cast<int>(sheet.rows[row].cells.size())) {
        bkt_cell& cell = sheet.rows[row].cells[column];
        if (cell.xf < 0) {
            cell.xf = XF_HYPERLINK;
        }
    }
    return 0;
}

// With an external link, a place link and a link to another book, two relationships are taken: the
// printer settings get rId3 and the first table rId4.
bkt_sheet_rel_ids bkt_sheet_rels_of(const bkt_sheet& sheet)
{
    bkt_sheet_rel_ids ids;
    for (const bkt_link& link : sheet.links) {
        ids.links += needs_relationship(link) ? 1 : 0;
    }
    ids.printer = ids.links + 1;
    ids.tables = ids.printer + 1;
    return ids;
}

std::string bkt_hyperlinks_section(const bkt_sheet& sheet)
{
    if (sheet.links.empty()) {
        return "";
    }
    std::string x = "<hyperlinks>";
    int rid = 0;
    for (const bkt_link& link : sheet.links) {
        std::string ref = bkt_cell_text(link.row, link.column);
        x += "<hyperlink ref=\"" + ref + "\"";
        if (needs_relationship(link)) {
            // The number goes up only for links that have a relationship, in list order, exactly
            // as in bkt_hyperlink_relationships. If one of the two loops changed alone, links
            // would open the wrong target.
            x += " r:id=\"rId" + std::to_string(++rid) + "\"";
        }
        // Place links and links to another book have a location; a plain URL leaves it empty and
        // the attribute is left out.
        if (!link.location.empty()) {
            x += " location=\"" + bkt_xml_escape(link.location, 1) + "\"";
        }
        if (link.kind == LINK_PLACE) {
            x += " display=\"" + bkt_xml_escape(link.display, 1) + "\"";
        }
        x += "/>";
    }
    return x + "</hyperlinks>";
}

std::string bkt_hyperlink_relationships(const bkt_sheet& sheet)
{
    std::string x;
    int rid = 0;
    for (const bkt_link& link : sheet.links) {
        if (!needs_relationship(link)) {
            continue;
        }
        // Files of other books are marked External too, since their target lies outside this
        // package.
        x += "<Relationship Id=\"rId" + std::to_string(++rid) +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"" +
             bkt_xml_escape(link.target, 1) + "\" TargetMode=\"External\"/>";
    }
    return x;
}

extern "C" int BOKS_external_hyperlink(XLS_BOOK* book, const char* cell, const char* url)
{
    return add_link(book, cell, [&](bkt_link& link) {
        link.kind = LINK_EXTERNAL;
        link.target = link_url(bkt_to_utf8(book->model->charset, url != nullptr ? url : ""));
        return 0;
    });
}

extern "C" int BOKS_sheet_hyperlink(XLS_BOOK* book, const char* cell, const char* sheet, const char* target)
{
    return add_link(book, cell, [&](bkt_link& link) {
        link.kind = LINK_PLACE;
        int rc = target_place(book, sheet, target, link.location);
        // The location doubles as the display text, which is written for place links only.
        link.display = link.location;
        return rc;
    });
}

extern "C" int BOKS_book_hyperlink(XLS_BOOK* book, const char* cell, const char* file, const char* sheet,
                                   const char* target)
{
    return add_link(book, cell, [&](bkt_link& link) {
        link.kind = LINK_BOOK;
        // The file goes to the relationship and the place inside it to the location attribute, so
        // this kind of link uses both.
        link.target = bkt_to_utf8(book->model->charset, file != nullptr ? file : "");
        return target_place(book, sheet, target, link.location);
    });
}
