// Reading a template package. Entry names are checked before anything else: a name that
// is absolute or climbs out with ".." could otherwise become a work file outside the
// work folder. Every part is scanned with bounds checked, so a damaged package gives a
// BOKS message, never a crash.
#include "workbook/template_package.h"

#include "workbook/book_sheets.h"
#include "workbook/book_text.h"
#include "workbook/cell_values.h"
#include "workbook/cell_names.h"
#include "workbook/format_targets.h"
#include "workbook/xml_scan.h"

#include <cstring>
#include <set>
#include <unzip.h>

namespace {

// Lets the unique_ptr in read_entries close the archive on every return path. It is not called
// when the archive failed to open, since the pointer is then null.
struct zip_closer {
    void operator()(void* zip) const { unzClose(zip); }
};

// Both slash kinds count as separators, because either may act as one on the system that later
// uses the name. The colon is refused for drive letters such as "C:". Only a whole component of
// two dots is refused: "a/../b" fails, while "a..b" passes.
bool safe_entry_name(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") {
            return false;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

// Gives failures of the package's structure one code, and names the part at fault so that the
// message points into the archive.
int damaged(XLS_BOOK* book, const std::string& path, const std::string& what)
{
    return bkt_fail(book, -4, 900, {path + ": " + what});
}

// Unpacks every file of the archive into memory, in archive order. Later steps look parts up there
// and do not go back to the archive.
int read_entries(XLS_BOOK* book, const std::string& path, bkt_template& t)
{
    std::unique_ptr<void, zip_closer> zip(unzOpen64(path.c_str()));
    if (!zip) {
        return bkt_fail(book, -101, 3101, {path});
    }
    std::set<std::string> seen;
    std::vector<char> block(1 << 16);
    int rc;
    for (rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get())) {
        unz_file_info64 info;
        char name[1024];
        // The reported length is that of the name in the archive, which may be longer than what
        // fitted into the buffer. Such a name is refused instead of being used cut off.
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name) {
            return damaged(book, path, "entry");
        }
        // Built with the stored length rather than up to the first zero byte, so a name with an
        // embedded zero reaches safe_entry_name whole and is refused there.
        std::string entry(name, info.size_filename);
        if (!entry.empty() && entry.back() == '/') {
            continue;  // a folder
        }
        // A second entry of the same name is refused, since entry_of could only ever find the
        // first.
        if (!safe_entry_name(entry) || !seen.insert(entry).second) {
            return damaged(book, path, entry);
        }
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
            return damaged(book, path, entry);
        }
        std::string bytes;
        int n;
        // A positive result is a block of data, 0 the end of the entry and a negative value an
        // error, which is checked after the entry is closed.
        while ((n = unzReadCurrentFile(zip.get(), block.data(), static_cast<unsigned>(block.size()))) > 0) {
            bytes.append(block.data(), n);
        }
        // Closing also reports a checksum mismatch for an entry read to its end, so corrupt data
        // shows up here even when every read succeeded.
        int closed = unzCloseCurrentFile(zip.get());
        if (n < 0 || closed != UNZ_OK) {
            return bkt_fail(book, -102, 3120, {path + ": " + entry});
        }
        t.entries.emplace_back(std::move(entry), std::move(bytes));
    }
    // The loop ends on any code other than UNZ_OK. Only the end-of-list code means that the whole
    // directory was walked.
    return rc == UNZ_END_OF_LIST_OF_FILE ? 0 : damaged(book, path, "directory");
}

// Names are compared exactly. An empty name finds nothing, because read_entries lets no such entry
// in, so a part that no relationship named counts as absent. The pointer refers into the entries
// and holds only while they are unchanged.
const std::string* entry_of(const bkt_template& t, const std::string& name)
{
    for (const auto& [n, bytes] : t.entries) {
        if (n == name) return &bytes;
    }
    return nullptr;
}

// A relationship target as an entry name, from the folder of the part that holds it.
std::string resolve(const std::string& folder, std::string target)
{
    if (!target.empty() && target[0] == '/') {
        return target.substr(1);
    }
    std::string base = folder;
    while (target.compare(0, 3, "../") == 0) {
        target.erase(0, 3);
        // The search starts before the trailing slash, so one step removes one folder:
        // "xl/worksheets/" becomes "xl/", then an empty base. Further steps up stay at the package
        // root.
        size_t slash = base.find_last_of('/', base.size() >= 2 ? base.size() - 2 : 0);
        base = slash == std::string::npos ? "" : base.substr(0, slash + 1);
    }
    return base + target;
}

// Keeps the trailing slash, so a file name can be appended directly: "xl/workbook.xml" gives
// "xl/". A part at the root gives an empty folder.
std::string folder_of(const std::string& part)
{
    size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// The target is an entry name for parts inside the package, and the text as written for external
// ones.
struct relationship {
    std::string id, type, target;
};

std::vector<relationship> relationships(const std::string& xml, const std::string& folder)
{
    std::vector<relationship> out;
    for (size_t pos = bkt_xml_find(xml, "Relationship", 0); pos != std::string::npos;
         pos = bkt_xml_find(xml, "Relationship", pos + 1)) {
        size_t end = bkt_xml_tag_end(xml, pos);
        // A tag without an end stops the scan, but the relationships read before it are still
        // returned.
        if (end == std::string::npos) break;
        std::string_view tag(xml.data() + pos, end - pos);
        relationship r;
        std::string mode;
        bkt_xml_attribute(tag, "Id", r.id);
        bkt_xml_attribute(tag, "Type", r.type);
        bkt_xml_attribute(tag, "Target", r.target);
        bkt_xml_attribute(tag, "TargetMode", mode);
        // External targets point outside the package, so resolving them against a folder would
        // spoil them.
        if (mode != "External") {
            r.target = resolve(folder, r.target);
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Relationship types are matched by their last segment because the transitional and strict
// variants of the format use different prefixes before it.
bool ends_with(const std::string& text, const char* tail)
{
    size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The children of a style section ("<fonts>": its "<font>" elements).
int count_children(const std::string& xml, const char* section, const char* child)
{
    size_t start = bkt_xml_find(xml, section, 0);
    if (start == std::string::npos) return 0;
    size_t head = bkt_xml_tag_end(xml, start);
    if (head == std::string::npos || bkt_xml_empty_tag(xml, head)) return 0;
    // The closing tag bounds the count, so elements of the same name elsewhere stay out of it:
    // fonts of differential formats, or the xf elements of the other format list. A missing or
    // empty section counts as 0.
    size_t close = xml.find(std::string("</") + section + ">", head);
    if (close == std::string::npos) return 0;
    int n = 0;
    for (size_t p = bkt_xml_find(xml, child, head); p != std::string::npos && p < close; p = bkt_xml_find(xml, child, p + 1)) {
        ++n;
    }
    return n;
}

// Records how many entries each style list of the template has, and its highest number format id.
// A package without a styles part leaves the values as they were.
void read_styles(bkt_template& t)
{
    const std::string* xml = entry_of(t, t.styles_part);
    if (xml == nullptr) return;
    t.fonts = count_children(*xml, "fonts", "font");
    t.fills = count_children(*xml, "fills", "fill");
    t.borders = count_children(*xml, "borders", "border");
    t.xfs = count_children(*xml, "cellXfs", "xf");
    t.style_xfs = count_children(*xml, "cellStyleXfs", "xf");
    // Scans the whole part instead of one section, so ids used in differential formats count
    // towards the maximum too.
    for (size_t p = bkt_xml_find(*xml, "numFmt", 0); p != std::string::npos; p = bkt_xml_find(*xml, "numFmt", p + 1)) {
        size_t end = bkt_xml_tag_end(*xml, p);
        std::string id;
        if (end != std::string::npos && bkt_xml_attribute(std::string_view(*xml).substr(p, end - p), "numFmtId", id)) {
            t.last_numfmt = std::max(t.last_numfmt, std::atoi(id.c_str()));
        }
    }
}

// The text of a shared-string entry: its <t> elements, phonetic runs left out.
std::string entry_text(std::string_view si)
{
    std::string text;
    size_t pos = 0;
    while ((pos = bkt_xml_find(si, "t", pos)) != std::string::npos) {
        // A text element is phonetic when the nearest rPh start before it has not been closed by
        // then, or is never closed. An entry with the text A followed by a phonetic run with the
        // text B therefore gives A.
        size_t phonetic = si.rfind("<rPh", pos);
        size_t phonetic_end = phonetic == std::string::npos ? std::string::npos : si.find("</rPh>", phonetic);
        size_t end = bkt_xml_tag_end(si, pos);
        if (end == std::string::npos) break;
        if (bkt_xml_empty_tag(si, end)) {
            pos = end;
            continue;
        }
        size_t close = si.find("</t>", end);
        if (close == std::string::npos) break;
        bool in_phonetic = phonetic != std::string::npos && (phonetic_end == std::string::npos || phonetic_end > pos);
        if (!in_phonetic) text += bkt_xml_unescape(si.substr(end, close - end));
        pos = close;
    }
    return text;
}

// A missing shared strings part is no error and changes nothing. A damaged entry ends the reading,
// and those before it are kept.
void read_shared_strings(bkt_model& model, const bkt_template& t)
{
    const std::string* xml = entry_of(t, t.sst_part);
    if (xml == nullptr) return;
    for (size_t pos = bkt_xml_find(*xml, "si", 0); pos != std::string::npos;) {
        size_t end = bkt_xml_tag_end(*xml, pos);
        if (end == std::string::npos) break;
        size_t close = bkt_xml_empty_tag(*xml, end) ? end : xml->find("</si>", end);
        if (close == std::string::npos) break;
        // Steps over the closing tag, five characters long, so that the stored source contains the
        // complete element.
        size_t after = close == end ? end : close + 5;
        bkt_sst_entry e;
        // The source text and the plain text go into two lists at the same position, one pair for
        // each entry, empty ones included. Skipping an entry would shift the index of all that
        // follow.
        model.sst_template.push_back(xml->substr(pos, after - pos));
        e.text = entry_text(std::string_view(*xml).substr(pos, after - pos));
        model.sst.push_back(std::move(e));
        pos = bkt_xml_find(*xml, "si", after);
    }
    model.sst_rich = true;  // the template's cells refer to entries by position
}

// Stores rows and cells as text, without interpreting values. Each search is bounded by the
// enclosing row or by the data, and a structure that does not fit ends the reading with a message.
int read_cells(XLS_BOOK* book, bkt_sheet& sheet, std::string_view data, const std::string& path)
{
    int row = -1;
    for (size_t pos = bkt_xml_find(data, "row", 0); pos != std::string::npos;) {
        size_t end = bkt_xml_tag_end(data, pos);
        if (end == std::string::npos) return damaged(book, path, sheet.tmpl->part);
        // Keeps only the attributes: the four characters of the tag's opening are cut in front,
        // and one or two at the end depending on whether the element is empty.
        std::string tag(data.substr(pos + 4, end - pos - 4 - (bkt_xml_empty_tag(data, end) ? 2 : 1)));
        std::string r;
        // Row numbers in the file start at 1. A row without a number follows the one before it:
        // after r="5", stored as row 4, it becomes row 5, and a first row without one is row 0.
        row = bkt_xml_attribute(tag, "r", r) ? std::atoi(r.c_str()) - 1 : row + 1;
        if (row < 0 || row >= BKT_MAX_ROWS) return damaged(book, path, sheet.tmpl->part);
        // The row number is already the key of the map, so it is not stored a second time, and the
        // column span is dropped with it.
        sheet.tmpl->row_attributes[row] = bkt_xml_without_attribute(bkt_xml_without_attribute(tag, "r"), "spans");
        bkt_touch_row(sheet, row);
        size_t row_end = bkt_xml_empty_tag(data, end) ? end : data.find("</row>", end);
        if (row_end == std::string::npos) return damaged(book, path, sheet.tmpl->part);
        int column = -1;
        // Stopping at the row's end keeps cells of the next row out of this one. For an empty row
        // that end equals the start tag's end, so no cell is read.
        for (size_t c = bkt_xml_find(data, "c", end); c != std::string::npos && c < row_end; ) {
            size_t cend = bkt_xml_tag_end(data, c);
            if (cend == std::string::npos || cend > row_end) return damaged(book, path, sheet.tmpl->part);
            bool empty = bkt_xml_empty_tag(data, cend);
            std::string ctag(data.substr(c + 2, cend - c - 2 - (empty ? 2 : 1)));
            std::string ref, style;
            int rr = row, cc;
            if (bkt_xml_attribute(ctag, "r", ref)) {
                // A cell reference has to name the row that contains it; one that disagrees counts
                // as damage.
                if (bkt_parse_cell(ref, rr, cc) != 0 || rr != row) return damaged(book, path, sheet.tmpl->part);
                column = cc;
            } else {
                // A cell without a reference sits directly right of the previous one, or in the
                // first column at the start of a row.
                ++column;
            }
            if (column < 0 || column >= BKT_MAX_COLUMNS) return damaged(book, path, sheet.tmpl->part);
            size_t close = empty ? cend : data.find("</c>", cend);
            if (close == std::string::npos || close > row_end) return damaged(book, path, sheet.tmpl->part);
            bkt_cell& cell = bkt_touch_cell(sheet, row, column);
            cell.type = CELL_TEMPLATE;
            // Template styles are stored as -2 minus the number, so s="0" gives -2 and s="3" gives
            // -5, while -1 means no style. This keeps them apart from the book's own record
            // indexes, which start at 0. A negative number in the file is treated as 0.
            cell.xf = bkt_xml_attribute(ctag, "s", style) ? -2 - std::max(0, std::atoi(style.c_str())) : -1;
            // Attributes and content share one string, divided by the byte 1, which XML 1.0 text
            // cannot contain. bkt_template_cell_parts splits at the same byte, so both places must
            // agree.
            cell.text = bkt_xml_without_attribute(bkt_xml_without_attribute(ctag, "r"), "s") + '\x01' +
                        std::string(data.substr(cend, close - cend));
            c = bkt_xml_find(data, "c", empty ? cend : close + 4);
        }
        pos = bkt_xml_find(data, "row", row_end == end ? end : row_end + 6);
    }
    return 0;
}

}  // namespace

namespace {

// Splits the sheet into three: the text before sheetData, the rows, and the text after it. Head
// and tail are kept verbatim. The sheet's tmpl must already exist, since the pieces and the part
// name in messages live there.
int read_sheet(XLS_BOOK* book, const std::string& path, bkt_sheet& sheet, const std::string& xml)
{
    size_t start = bkt_xml_find(xml, "sheetData", 0);
    size_t end = start == std::string::npos ? start : bkt_xml_tag_end(xml, start);
    if (end == std::string::npos) {
        return damaged(book, path, sheet.tmpl->part);
    }
    sheet.tmpl->head = xml.substr(0, start);
    // An empty sheetData element has no closing tag to look for, so the tail begins right after it
    // and no rows are read.
    if (bkt_xml_empty_tag(xml, end)) {
        sheet.tmpl->tail = xml.substr(end);
        return 0;
    }
    size_t close = xml.find("</sheetData>", end);
    if (close == std::string::npos) {
        return damaged(book, path, sheet.tmpl->part);
    }
    // The closing tag is 12 characters long.
    sheet.tmpl->tail = xml.substr(close + 12);
    return read_cells(book, sheet, std::string_view(xml).substr(end, close - end), path);
}

// The prefix a part binds to the relationships namespace ("r" as a rule).
std::string relationship_prefix(const std::string& xml)
{
    size_t at = xml.find("=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    if (at == std::string::npos) return "r";
    // Goes back from the namespace to the nearest declaration before it and takes what stands
    // between "xmlns:" and the equals sign. A declaration of xmlns:rel gives "rel".
    size_t colon = xml.rfind("xmlns:", at);
    return colon == std::string::npos ? "r" : xml.substr(colon + 6, at - colon - 6);
}

// Reads the digits after the prefix and ignores what follows: "rId12" gives 12 and
// "xl/worksheets/sheet3.xml" gives 3. A different prefix gives 0, which does not raise a maximum.
int number_after(const std::string& text, const std::string& prefix)
{
    if (text.compare(0, prefix.size(), prefix) != 0) return 0;
    return std::atoi(text.c_str() + prefix.size());
}

// Follows the package's own links: the root relationships name the workbook, and the workbook's
// relationships name the shared strings, styles and sheets. Part names are therefore not assumed,
// apart from the fixed ones of the root relationships and the content types.
int read_workbook(XLS_BOOK* book, const std::string& path, bkt_template& t)
{
    const std::string* root = entry_of(t, "_rels/.rels");
    if (root == nullptr) {
        return damaged(book, path, "_rels/.rels");
    }
    for (const relationship& r : relationships(*root, "")) {
        if (ends_with(r.type, "/officeDocument")) t.workbook_part = r.target;
    }
    const std::string* workbook = entry_of(t, t.workbook_part);
    if (workbook == nullptr || entry_of(t, "[Content_Types].xml") == nullptr) {
        return damaged(book, path, t.workbook_part.empty() ? "workbook" : t.workbook_part);
    }
    std::string folder = folder_of(t.workbook_part);
    // The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" leads to
    // "xl/_rels/workbook.xml.rels".
    t.workbook_rels = folder + "_rels/" + t.workbook_part.substr(folder.size()) + ".rels";
    const std::string* rels_xml = entry_of(t, t.workbook_rels);
    if (rels_xml == nullptr) {
        return damaged(book, path, t.workbook_rels);
    }
    std::vector<relationship> rels = relationships(*rels_xml, folder);
    for (const relationship& r : rels) {
        if (ends_with(r.type, "/sharedStrings")) t.sst_part = r.target;
        if (ends_with(r.type, "/styles")) t.styles_part = r.target;
        // The highest relationship, sheet file and sheet id numbers are collected here and below,
        // so that bkt_copy_template_sheet can count on from them without a clash.
        t.last_rid = std::max(t.last_rid, number_after(r.id, "rId"));
    }
    for (const auto& [name, bytes] : t.entries) {
        t.last_sheet_number = std::max(t.last_sheet_number, number_after(name, "xl/worksheets/sheet"));
    }
    std::string id_attribute = relationship_prefix(*workbook) + ":id";
    for (size_t pos = bkt_xml_find(*workbook, "sheet", 0); pos != std::string::npos;
         pos = bkt_xml_find(*workbook, "sheet", pos + 1)) {
        size_t end = bkt_xml_tag_end(*workbook, pos);
        if (end == std::string::npos) return damaged(book, path, t.workbook_part);
        std::string_view tag(workbook->data() + pos, end - pos);
        std::string name, id, rid;
        bkt_xml_attribute(tag, "name", name);
        bkt_xml_attribute(tag, "sheetId", id);
        bkt_xml_attribute(tag, id_attribute, rid);
        // Taken before sheets of other kinds are skipped, so their ids are counted as used as
        // well.
        t.last_sheet_id = std::max(t.last_sheet_id, std::atoi(id.c_str()));
        const relationship* target = nullptr;
        for (const relationship& r : rels) {
            if (r.id == rid && ends_with(r.type, "/worksheet")) target = &r;
        }
        if (target == nullptr) continue;  // chart sheets and the like stay as they are
        const std::string* xml = entry_of(t, target->target);
        // Refuses a sheet whose part is absent, or whose name is empty, longer than XLS_SHEET_LEN
        // or already present in the book.
        if (xml == nullptr || name.empty() || name.size() > XLS_SHEET_LEN || bkt_find_sheet(*book->model, name) >= 0) {
            return damaged(book, path, target->target);
        }
        int rc = bkt_add_sheet(book, name);
        if (rc != 0) return rc;
        bkt_sheet& sheet = book->model->sheets.back();
        // Must be set before read_sheet, which writes the head and tail into it and takes the part
        // name for its messages from it.
        sheet.tmpl = std::make_shared<bkt_template_sheet>();
        sheet.tmpl->part = target->target;
        sheet.tmpl->rid = rid;
        rc = read_sheet(book, path, sheet, *xml);
        if (rc != 0) return rc;
    }
    // A package without a single worksheet gives nothing to work on and counts as damaged.
    if (book->model->sheets.empty()) {
        return damaged(book, path, t.workbook_part);
    }
    return 0;
}

}  // namespace

int bkt_read_template(XLS_BOOK* book, const std::string& path)
{
    // Stays local until everything has been read, so the book gets its template only on success.
    auto t = std::make_shared<bkt_template>();
    int rc = read_entries(book, path, *t);
    if (rc == 0) rc = read_workbook(book, path, *t);
    // Sheets may already have been added when a later one fails, so the model's lists are emptied
    // before the code is returned.
    if (rc != 0) {
        book->model->sheets.clear();
        book->model->sst.clear();
        book->model->sst_template.clear();
        return rc;
    }
    // Styles and shared strings come after the workbook because read_workbook finds out which
    // parts hold them. Neither step can fail the reading.
    read_styles(*t);
    read_shared_strings(*book->model, *t);
    book->model->tmpl = std::move(t);
    book->sheet_index = 0;
    return 0;
}

// Both results are views into the cell's text, so they hold only while the cell lives and its text
// is unchanged. Without the separating byte, the whole text counts as attributes and the content
// is empty.
void bkt_template_cell_parts(const bkt_cell& cell, std::string_view& attributes, std::string_view& content)
{
    std::string_view text(cell.text);
    size_t mark = text.find('\x01');
    attributes = text.substr(0, mark);
    content = mark == std::string_view::npos ? std::string_view() : text.substr(mark + 1);
}

std::string bkt_template_formula_only(std::string_view content)
{
    std::string out(content);
    size_t v = bkt_xml_find(out, "v", 0);
    size_t end = v == std::string::npos ? v : bkt_xml_tag_end(out, v);
    if (end != std::string::npos) {
        size_t close = bkt_xml_empty_tag(out, end) ? end : out.find("</v>", end);
        // Erases the first value element whole: a formula with the cached value 10 keeps only its
        // formula element. If the closing tag is missing, only the start tag goes.
        out.erase(v, (close == end ? end : close == std::string::npos ? end : close + 4) - v);
    }
    return out;
}

bool bkt_template_formula(const bkt_cell& cell)
{
    if (cell.type != CELL_TEMPLATE) return false;
    std::string_view attributes, content;
    bkt_template_cell_parts(cell, attributes, content);
    return bkt_xml_find(content, "f", 0) != std::string_view::npos;
}

namespace {

// Removes every element `name` (empty or with content) from a part's text.
void remove_elements(std::string& xml, const char* name)
{
    std::string close = std::string("</") + name + ">";
    // The next search starts again at the same position, because the erase has moved the following
    // text there.
    for (size_t pos = bkt_xml_find(xml, name, 0); pos != std::string::npos; pos = bkt_xml_find(xml, name, pos)) {
        size_t end = bkt_xml_tag_end(xml, pos);
        if (end == std::string::npos) return;
        if (!bkt_xml_empty_tag(xml, end)) {
            size_t c = xml.find(close, end);
            end = c == std::string::npos ? end : c + close.size();
        }
        xml.erase(pos, end - pos);
    }
}

// Replaces the start tag of element `name` by the result of `edit` on its text.
template <typename Edit>
void edit_tag(std::string& xml, const char* name, Edit edit)
{
    // Edits only the first element of that name and does nothing when there is none.
    size_t pos = bkt_xml_find(xml, name, 0);
    size_t end = pos == std::string::npos ? pos : bkt_xml_tag_end(xml, pos);
    if (end != std::string::npos) {
        xml.replace(pos, end - pos, edit(xml.substr(pos, end - pos)));
    }
}

// A copied sheet shares no parts with its original: what it would refer to through
// relationships (drawings, comments, tables, links, printer settings) stays behind, and
// it is not selected along with the first sheet.
void detach_copy(bkt_template_sheet& t)
{
    // Read from the head because the root element with its namespace declarations is there; the
    // tail declares nothing for the sheet as a whole.
    std::string prefix = relationship_prefix(t.head);
    for (std::string* xml : {&t.head, &t.tail}) {
        for (const char* name : {"drawing", "legacyDrawing", "legacyDrawingHF", "picture", "tableParts", "oleObjects",
                                 "controls", "hyperlinks"}) {
            remove_elements(*xml, name);
        }
        // The page setup itself stays. Only its link to the printer settings goes, under whatever
        // prefix the sheet uses.
        edit_tag(*xml, "pageSetup", [&](const std::string& tag) { return bkt_xml_without_attribute(tag, prefix + ":id"); });
    }
    edit_tag(t.head, "sheetView", [](const std::string& tag) { return bkt_xml_without_attribute(tag, "tabSelected"); });
}

}  // namespace

int bkt_copy_template_sheet(XLS_BOOK* book, const std::string& source, const std::string& name)
{
    bkt_model& model = *book->model;
    int from = bkt_find_sheet(model, source);
    // Only a sheet that came from the template can be a source. A sheet the book added itself is
    // reported as not found.
    if (from < 0 || !model.sheets[from].tmpl || !model.tmpl) {
        return bkt_fail(book, BKT_NOT_FOUND, 3002, {source});
    }
    int rc = bkt_add_sheet(book, name);
    if (rc != 0) {
        return rc;
    }
    // Both references are taken only after the sheet was added, since adding one may move the
    // others in memory. The index found earlier stays right because the new sheet goes to the end.
    bkt_sheet& copy = model.sheets.back();
    const bkt_sheet& original = model.sheets[from];
    bkt_template& t = *model.tmpl;
    // The copy gets an object of its own, so that detaching and renaming it leave the original
    // untouched.
    copy.tmpl = std::make_shared<bkt_template_sheet>();
    copy.tmpl->part = original.tmpl->part;
    // The copy starts from the sheet as the template holds it, not as the book changed it.
    const std::string* xml = original.tmpl->copied ? nullptr : entry_of(t, original.tmpl->part);
    if (xml != nullptr) {
        rc = read_sheet(book, original.tmpl->part, copy, *xml);
        if (rc != 0) return rc;
    } else {
        // A sheet that is itself a copy has no entry in the package to read again, so its rows,
        // head and tail are taken over as they stand now.
        copy.rows = original.rows;
        copy.used_rows = original.used_rows;
        *copy.tmpl = *original.tmpl;
    }
    copy.tmpl->copied = true;
    // Has to follow both branches, since each of them fills the head and tail that are stripped
    // here.
    detach_copy(*copy.tmpl);
    // Replaces the source's part name, which the steps above needed to find the entry. Each
    // counter is raised before use: after sheet3 the copy becomes sheet4, and the next copy
    // sheet5.
    copy.tmpl->part = "xl/worksheets/sheet" + std::to_string(++t.last_sheet_number) + ".xml";
    copy.tmpl->sheet_id = ++t.last_sheet_id;
    copy.tmpl->rid = "rId" + std::to_string(++t.last_rid);
    return 0;
}
