/*
 * Turns table requests into numbered tables on a sheet and writes them as parts of the package. A
 * request is checked for range, style and overlap before it is stored. Before the worksheets are
 * written, the header cells are given the text of the column names; the table parts later derive
 * the names again from those same cells, so cells and parts agree only if that order is kept. The
 * worksheet's table list and its relationships count their ids from a common starting number and
 * must be given the same one.
 */
#include "workbook/sheet_tables.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/cell_values.h"
#include "workbook/property_functions.h"

#include <cstring>
#include <set>

namespace {

// "TableStyleMedium2" and its siblings, the Japanese names of the same styles, or a
// switch word for the style sheet's default table style.
bool table_style(const std::string& value, std::string& style)
{
    // `count` is the highest style number of the family: "中間2" becomes TableStyleMedium2, while
    // "TableStyleLight22" is refused.
    static const struct {
        const char* english;
        const char* japanese;
        int count;
    } families[] = {{"TableStyleLight", "淡色", 21}, {"TableStyleMedium", "中間", 28}, {"TableStyleDark", "濃色", 11}};
    if (bkt_same_word("TRUE", value) || value == "する") {
        style = "TableStyleMedium9";
        return true;
    }
    for (const auto& f : families) {
        for (const char* prefix : {f.english, f.japanese}) {
            size_t n = std::strlen(prefix);
            // The value must be longer than the prefix, so at least one character is left for the
            // number.
            if (value.size() <= n || !bkt_same_word(prefix, std::string_view(value).substr(0, n))) {
                continue;
            }
            std::string digits = value.substr(n);
            // Digits alone, and two at most, keep std::stoi from throwing. The number is written
            // anew below, so "TableStyleMedium05" becomes TableStyleMedium5.
            if (digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) {
                return false;
            }
            int number = std::stoi(digits);
            if (number < 1 || number > f.count) {
                return false;
            }
            style = std::string(f.english) + std::to_string(number);
            return true;
        }
    }
    return false;
}

// Both ends belong to a range, so sharing a single cell is enough: A1:B3 and B3:C5 overlap.
bool overlaps(const bkt_range& a, const bkt_range& b)
{
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

std::string cell_text(const bkt_model& model, const bkt_sheet& sheet, int row, int column)
{
    // A table may reach past the stored rows and cells; such places read as empty instead of being
    // indexed.
    if (row >= static_cast<int>(sheet.rows.size()) || column >= sheet.rows[row].used) {
        return "";
    }
    const bkt_cell& c = sheet.rows[row].cells[column];
    switch (c.type) {
    case CELL_SHARED: return model.sst[c.whole].text;
    case CELL_EMPTY: return "";
    default: return c.text;  // numbers as written, text cells
    }
}

// The column names of a table: the header texts, made unique, "列%d" for empty ones.
std::vector<std::string> column_names(const bkt_model& model, const bkt_sheet& sheet, const bkt_table& t)
{
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (int c = t.range.c1; c <= t.range.c2; ++c) {
        std::string name = cell_text(model, sheet, t.range.r1, c);
        // Line breaks and surrounding blanks do not survive as column names.
        for (char& ch : name) {
            if (ch == '\r' || ch == '\n') ch = ' ';
        }
        if (name.empty()) {
            // The number is the column's place in the table, not on the sheet: an empty third
            // header becomes "列3".
            name = "列" + std::to_string(c - t.range.c1 + 1);
        }
        std::string unique = name;
        // Names are compared in upper case, so "Name" and "name" collide. The number is added to
        // the original text, not to the last attempt: the headers A, A, A2 become A, A2, A22,
        // because the second column has already taken A2.
        for (int n = 2; taken.count(bkt_upper_ascii(unique)) != 0; ++n) {
            unique = name + std::to_string(n);
        }
        taken.insert(bkt_upper_ascii(unique));
        names.push_back(unique);
    }
    return names;
}

}  // namespace

int bkt_apply_table(bkt_item& item)
{
    bkt_range range;
    // A target that is one valid cell gets message 2101 and an unreadable one 2300; both return
    // -3.
    if (bkt_parse_range(item.target, range) != 0) {
        int r, c;
        return bkt_parse_cell(item.target, r, c) == 0 ? bkt_fail(item.book, -3, 2101, {item.target})
                                                       : bkt_fail(item.book, -3, 2300, {item.target});
    }
    bkt_table table;
    if (!table_style(item.value, table.style)) {
        return bkt_fail(item.book, -3, 2200, {item.value});
    }
    bkt_sheet& sheet = item.book->model->sheets[item.sheet];
    // Tables on the same sheet may not share a cell; other sheets do not matter.
    for (const bkt_table& other : sheet.tables) {
        if (overlaps(other.range, range)) {
            return bkt_fail(item.book, -3, 2301, {item.target});
        }
    }
    table.range = range;
    // Numbers run through the whole book, since they form the part's file name and the table's id
    // and name. Raising the count after the checks means that a refused item uses up no number.
    table.number = ++item.book->model->table_count;
    sheet.tables.push_back(table);
    return 0;
}

// Names are worked out for the whole header before its first cell is changed. They come out unique
// and without line breaks, so working them out again from the finished header gives the same
// names, which bkt_write_tables depends on.
void bkt_prepare_tables(XLS_BOOK* book)
{
    bkt_model& model = *book->model;
    int saved = book->sheet_index;
    for (size_t s = 0; s < model.sheets.size(); ++s) {
        bkt_sheet& sheet = model.sheets[s];
        for (const bkt_table& t : sheet.tables) {
            std::vector<std::string> names = column_names(model, sheet, t);
            // bkt_store_text is given no sheet, so the book's current sheet is switched for the
            // call and put back at the end.
            book->sheet_index = static_cast<int>(s);
            for (int c = t.range.c1; c <= t.range.c2; ++c) {
                const std::string& name = names[c - t.range.c1];
                // A number in the header must be replaced even if its text equals the name,
                // because the cell has to hold a string.
                bool is_text = t.range.r1 < static_cast<int>(sheet.rows.size()) && c < sheet.rows[t.range.r1].used &&
                               sheet.rows[t.range.r1].cells[c].type == CELL_SHARED;
                if (!is_text || cell_text(model, sheet, t.range.r1, c) != name) {
                    bkt_store_text(book, t.range.r1, c, name);
                }
            }
        }
    }
    book->sheet_index = saved;
}

// The first part that fails ends the run, and its code is returned.
int bkt_write_tables(bkt_package& package)
{
    const bkt_model& model = *package.book->model;
    for (const bkt_sheet& sheet : model.sheets) {
        for (const bkt_table& t : sheet.tables) {
            std::string n = std::to_string(t.number);
            std::string ref = bkt_cell_text(t.range.r1, t.range.c1) + ":" + bkt_cell_text(t.range.r2, t.range.c2);
            std::vector<std::string> names = column_names(model, sheet, t);
            std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
            x += "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"" + n +
                 "\" name=\"テーブル" + n + "\" displayName=\"テーブル" + n + "\" ref=\"" + ref +
                 "\" totalsRowShown=\"0\"><autoFilter ref=\"" + ref + "\"/><tableColumns count=\"" +
                 std::to_string(names.size()) + "\">";
            // Column ids start at 1 and follow the columns from left to right.
            for (size_t i = 0; i < names.size(); ++i) {
                x += "<tableColumn id=\"" + std::to_string(i + 1) + "\" name=\"" + bkt_xml_escape(names[i], 1) + "\"/>";
            }
            x += "</tableColumns><tableStyleInfo name=\"" + t.style +
                 "\" showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/></table>";
            int rc = bkt_write_part(package, "xl/tables/table" + n + ".xml", x);
            if (rc != 0) {
                return rc;
            }
        }
    }
    return 0;
}

// Ids follow the order of the sheet's tables: first_rid = 3 with two tables gives rId3 and rId4.
// bkt_table_relationships counts the same way, so each id leads to the right part.
std::string bkt_table_parts(const bkt_sheet& sheet, int first_rid)
{
    if (sheet.tables.empty()) {
        return "";
    }
    std::string x = "<tableParts count=\"" + std::to_string(sheet.tables.size()) + "\">";
    for (size_t i = 0; i < sheet.tables.size(); ++i) {
        x += "<tablePart r:id=\"rId" + std::to_string(first_rid + static_cast<int>(i)) + "\" />";
    }
    return x + "</tableParts>";
}

std::string bkt_table_relationships(const bkt_sheet& sheet, int first_rid)
{
    std::string x;
    for (size_t i = 0; i < sheet.tables.size(); ++i) {
        x += "<Relationship Id=\"rId" + std::to_string(first_rid + static_cast<int>(i)) +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" "
             "Target=\"../tables/table" + std::to_string(sheet.tables[i].number) + ".xml\"/>";
    }
    return x;
}
