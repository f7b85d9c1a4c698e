// bkt_update_excel2007: a template package written back with the book's changes. The
// worksheets, the shared strings and the style sheet are written anew; the workbook, its
// relationships and the content types gain what new sheets and strings need; the
// calculation chain goes (it would name cells that changed); every other entry is
// copied as it stands.
#include "workbook/template_package.h"

#include "workbook/book_text.h"
#include "workbook/formula_eval.h"
#include "workbook/package_writer.h"
#include "workbook/xml_scan.h"

namespace {

// Saves a book that came from a template by walking the template's stored entries and writing each
// one patched, rebuilt or unchanged, with the calculation chain left out. bkt_update_excel2007
// recalculates, finds the chain's entry, sees whether string and style parts must be added, and
// hands these facts to build in an update object. build prepares the style records and writes the
// strings first, then passes the index parts and the style sheet through the methods of update,
// which edit the XML text in place. Sheets marked as copied are written after the loop, and the
// zip comes last.
constexpr char REL_NS[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a slash because the last word of a relationship type, such as worksheet, is appended to
// it; REL_NS is the bare namespace that a prefix is bound to.
constexpr char REL_TYPES[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

int update_error(XLS_BOOK* book, const std::string& part, const char* step)
{
    return bkt_fail_internal(book, -1, "bkt_update_excel2007() " + part + " " + step);
}

std::string folder_of(const std::string& part)
{
    size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// A target for a relationship part in `folder` naming the entry `part`.
std::string relative(const std::string& folder, const std::string& part)
{
    // With the folder xl/, the part xl/worksheets/sheet3.xml becomes worksheets/sheet3.xml. A part
    // outside the folder gets a leading slash, which makes the target start at the package root.
    return part.compare(0, folder.size(), folder) == 0 ? part.substr(folder.size()) : "/" + part;
}

// Removes the tags `name` whose attribute has the value.
void remove_tags(std::string& xml, const char* name, const char* attribute, const std::string& value)
{
    // pos stands on the tag's first character and end just past its last, so the tag alone is
    // erased, not any content after it. After an erase the search resumes at the same pos, because
    // the text that followed has moved there; after a miss it resumes at end.
    for (size_t pos = bkt_xml_find(xml, name, 0); pos != std::string::npos;) {
        size_t end = bkt_xml_tag_end(xml, pos);
        if (end == std::string::npos) return;
        std::string v;
        if (bkt_xml_attribute(std::string_view(xml).substr(pos, end - pos), attribute, v) && v == value) {
            xml.erase(pos, end - pos);
            pos = bkt_xml_find(xml, name, pos);
        } else {
            pos = bkt_xml_find(xml, name, end);
        }
    }
}

// The attribute must equal the value exactly, leading slash included. An unfinished tag is passed
// over here, while remove_tags stops at one.
bool has_tag(const std::string& xml, const char* name, const char* attribute, const std::string& value)
{
    for (size_t pos = bkt_xml_find(xml, name, 0); pos != std::string::npos; pos = bkt_xml_find(xml, name, pos + 1)) {
        size_t end = bkt_xml_tag_end(xml, pos);
        std::string v;
        if (end != std::string::npos && bkt_xml_attribute(std::string_view(xml).substr(pos, end - pos), attribute, v) &&
            v == value) {
            return true;
        }
    }
    return false;
}

// Searches from the end, so the text lands behind the children already there. Without the closing
// tag it returns false and leaves xml as it was, even when there is nothing to insert, so callers
// report an error in that case too.
bool insert_before(std::string& xml, const char* closing, const std::string& text)
{
    size_t at = xml.rfind(closing);
    if (at == std::string::npos) return false;
    xml.insert(at, text);
    return true;
}

// The state the patch methods share while build runs. The references are to the book's own model
// and template, so the object must not outlive them. Each patch method changes the text it is
// given and returns 0 or an error code. calc_chain is an entry name without a leading slash.
struct update {
    XLS_BOOK* book;
    bkt_model& model;
    bkt_template& t;
    std::string calc_chain;      // the calculation chain's entry, if any
    bool add_sst = false;        // the template has no shared-string part
    bool add_styles = false;     // nor a style sheet

    // The pointers lead into model.sheets and hold only while that list is left alone. All three
    // index parts use this selection, so a copied sheet gets its content type, its relationship
    // and its sheet element together.
    std::vector<const bkt_sheet*> copies() const
    {
        std::vector<const bkt_sheet*> out;
        for (const bkt_sheet& s : model.sheets) {
            if (s.tmpl && s.tmpl->copied) out.push_back(&s);
        }
        return out;
    }

    int content_types(std::string& xml)
    {
        // Part names in the content types start with a slash and entry names do not, so it is put
        // in front here and in the tags added below.
        if (!calc_chain.empty()) remove_tags(xml, "Override", "PartName", "/" + calc_chain);
        std::string added;
        // Asks the text itself and not add_sst, so the Override is added whenever it is absent and
        // never a second time for the same part.
        if (!has_tag(xml, "Override", "PartName", "/" + t.sst_part)) {
            added += "<Override PartName=\"/" + t.sst_part +
                     "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
        }
        if (add_styles) {
            added += "<Override PartName=\"/" + t.styles_part +
                     "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
        }
        for (const bkt_sheet* s : copies()) {
            added += "<Override ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\" "
                     "PartName=\"/" + s->tmpl->part + "\"/>";
        }
        return insert_before(xml, "</Types>", added) ? 0 : update_error(book, "[Content_Types].xml", "write error");
    }

    int workbook_rels(std::string& xml)
    {
        std::string folder = folder_of(t.workbook_part);
        // A target may be relative to the workbook's folder or start at the package root, so both
        // spellings are removed: calcChain.xml and /xl/calcChain.xml for a workbook in xl/. A
        // relationship left behind would lead to an entry that build skips.
        if (!calc_chain.empty()) remove_tags(xml, "Relationship", "Target", relative(folder, calc_chain));
        if (!calc_chain.empty()) remove_tags(xml, "Relationship", "Target", "/" + calc_chain);
        std::string added;
        // Raises t.last_rid before using it: with 7 stored, the next relationships are rId8 and
        // rId9.
        auto relation = [&](const std::string& type, const std::string& part) {
            added += "<Relationship Id=\"rId" + std::to_string(++t.last_rid) + "\" Type=\"" + REL_TYPES + type +
                     "\" Target=\"" + bkt_xml_escape(relative(folder, part), 1) + "\"/>";
        };
        if (add_sst) relation("sharedStrings", t.sst_part);
        if (add_styles) relation("styles", t.styles_part);
        // A copied sheet already has its id in tmpl->rid. workbook() writes the same id into the
        // sheet element, and the two must agree for the sheet to be found.
        for (const bkt_sheet* s : copies()) {
            added += "<Relationship Id=\"" + s->tmpl->rid + "\" Type=\"" + REL_TYPES + "worksheet\" Target=\"" +
                     bkt_xml_escape(relative(folder, s->tmpl->part), 1) + "\"/>";
        }
        return insert_before(xml, "</Relationships>", added) ? 0 : update_error(book, t.workbook_rels, "write error");
    }

    int workbook(std::string& xml)
    {
        std::string added;
        std::string ns;
        // The id attribute needs the prefix this workbook binds to the relationships namespace. at
        // is the equals sign in front of the quoted namespace, and the nearest xmlns: before it
        // starts the declaration; skipping those six characters leaves the prefix, so xmlns:r
        // gives r.
        size_t at = xml.find(std::string("=\"") + REL_NS + "\"");
        size_t colon = at == std::string::npos ? at : xml.rfind("xmlns:", at);
        std::string prefix = colon == std::string::npos ? "r" : xml.substr(colon + 6, at - colon - 6);
        // With no binding found, each added sheet element declares r itself, since an unbound
        // prefix would make the XML unreadable.
        if (colon == std::string::npos) ns = std::string(" xmlns:r=\"") + REL_NS + "\"";
        for (const bkt_sheet* s : copies()) {
            added += "<sheet name=\"" + bkt_xml_escape(s->name, 1) + "\" sheetId=\"" + std::to_string(s->tmpl->sheet_id) +
                     "\" " + prefix + ":id=\"" + s->tmpl->rid + "\"" + ns + "/>";
        }
        if (!insert_before(xml, "</sheets>", added)) {
            return update_error(book, t.workbook_part, "write error");
        }
        // Formulas of the template may read cells the book changed: readers recalculate.
        if (any_template_formula()) {
            size_t pos = bkt_xml_find(xml, "calcPr", 0);
            size_t end = pos == std::string::npos ? pos : bkt_xml_tag_end(xml, pos);
            if (end != std::string::npos) {
                // The old attribute is taken out first because an attribute given twice is not
                // valid XML. The new one goes directly in front of the tag's end, which is two
                // characters long for an empty tag and one otherwise.
                std::string tag = bkt_xml_without_attribute(xml.substr(pos, end - pos), "fullCalcOnLoad");
                size_t close = tag.rfind(bkt_xml_empty_tag(tag, tag.size()) ? "/>" : ">");
                tag.insert(close, " fullCalcOnLoad=\"1\"");
                xml.replace(pos, end - pos, tag);
            } else {
                // 15 and 9 are the lengths of the closing tags of definedNames and sheets, so the
                // new element lands right behind one of them. The sheets tag is known to exist,
                // because insert_before has just found it.
                size_t names = xml.find("</definedNames>");
                size_t after = names != std::string::npos ? names + 15 : xml.find("</sheets>") + 9;
                xml.insert(after, "<calcPr fullCalcOnLoad=\"1\"/>");
            }
        }
        return 0;
    }

    // row_writer::cell uses the same test, bkt_template_formula, to drop a formula's saved value.
    // The two must stay in step: a formula written without its value depends on the recalculation
    // that workbook() asks for.
    bool any_template_formula() const
    {
        for (const bkt_sheet& s : model.sheets) {
            for (const bkt_row& r : s.rows) {
                for (int c = 0; c < r.used; ++c) {
                    if (bkt_template_formula(r.cells[c])) return true;
                }
            }
        }
        return false;
    }

    // The template's style sheet with the book's records after its own.
    int styles(std::string& xml, std::string elements[5])
    {
        // sections, added, before and elements run in parallel, index by index, so a section added
        // to one must be added to all four.
        static const char* const sections[] = {"numFmts", "fonts", "fills", "borders", "cellXfs"};
        // The sequence sections have in a style sheet. It also names those the book adds nothing
        // to, because a missing section may have to go in front of one of them.
        static const char* const order[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                            "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
        const size_t added[] = {model.numfmts.size(), model.fonts.size(), model.fills.size(), model.borders.size(),
                                model.xfs.size()};
        // These counts come from the template record because build passes the same numbers to
        // bkt_style_elements as offsets. Number formats are referred to by id and not by position,
        // so their count is read from the tag instead, which the -1 stands for.
        const int before[] = {-1, t.fonts, t.fills, t.borders, t.xfs};
        for (int i = 0; i < 5; ++i) {
            const char* name = sections[i];
            size_t pos = bkt_xml_find(xml, name, 0);
            size_t end = pos == std::string::npos ? pos : bkt_xml_tag_end(xml, pos);
            if (pos != std::string::npos && end == std::string::npos) {
                return update_error(book, t.styles_part, "read error");
            }
            int existing = 0;
            if (pos != std::string::npos) {
                std::string count;
                bkt_xml_attribute(std::string_view(xml).substr(pos, end - pos), "count", count);
                // A count attribute that is absent leaves the string empty, and atoi makes 0 of
                // it. With 4 fonts in the template and 3 in the book, the new count is 7.
                existing = before[i] >= 0 ? before[i] : std::atoi(count.c_str());
                std::string close = std::string("</") + name + ">";
                // A section written as an empty tag has no inner text and is replaced by a full
                // element. The opening tag is built anew with the count alone, so other attributes
                // it had are not carried over.
                size_t c = bkt_xml_empty_tag(xml, end) ? std::string::npos : xml.find(close, end);
                std::string inner = c == std::string::npos ? "" : xml.substr(end, c - end);
                size_t stop = c == std::string::npos ? end : c + close.size();
                std::string rebuilt = std::string("<") + name + " count=\"" + std::to_string(existing + added[i]) + "\">" +
                                      inner + elements[i] + close;
                xml.replace(pos, stop - pos, rebuilt);
                continue;
            }
            // No such section: it goes in front of the first later one, or at the end.
            std::string section = std::string("<") + name + " count=\"" + std::to_string(added[i]) + "\">" + elements[i] +
                                  "</" + name + ">";
            // later turns true at the section's own name, and the first name after it that is
            // found gives the place. For missing borders, cellStyleXfs is tried first, then
            // cellXfs and so on. When none is found, at is npos again and the end of the style
            // sheet is used.
            size_t at = std::string::npos;
            bool later = false;
            for (const char* other : order) {
                if (std::string(other) == name) later = true;
                else if (later && (at = bkt_xml_find(xml, other, 0)) != std::string::npos) break;
            }
            if (at == std::string::npos) at = xml.rfind("</styleSheet>");
            if (at == std::string::npos) return update_error(book, t.styles_part, "read error");
            xml.insert(at, section);
        }
        return 0;
    }
};

int build(bkt_package& package, update& u, const char* path)
{
    XLS_BOOK* book = u.book;
    bkt_model& model = u.model;
    bkt_template& t = u.t;
    package.parts.clear();
    package.sst_part = t.sst_part;
    package.xf_offset = u.add_styles ? 0 : t.xfs;
    // The book's records follow the template's, so their positions start at the template's counts,
    // and their number formats start at the first id after last_numfmt. With 4 fonts in the
    // template, the font offset is 4.
    bkt_style_offsets offsets{t.fonts, t.fills, t.borders, t.style_xfs, t.last_numfmt + 1};
    // A style sheet made from scratch has no template records in front, so the offsets fall back
    // to their defaults, in line with the xf_offset of 0 above.
    if (u.add_styles) offsets = bkt_style_offsets{};
    std::string elements[5];
    bkt_style_elements(model, offsets, elements);
    // The strings go first: the worksheets need the positions they are written at.
    int rc = bkt_xml_sst(package);
    // The parts that are made from the model. A worksheet entry that no sheet names here is copied
    // through like any other entry.
    std::vector<std::string> rewritten;
    for (const bkt_sheet& s : model.sheets) {
        if (s.tmpl) rewritten.push_back(s.tmpl->part);
    }
    for (const auto& [name, bytes] : t.entries) {
        if (name == u.calc_chain) continue;
        if (std::find(rewritten.begin(), rewritten.end(), name) != rewritten.end()) {
            // The entry's old bytes are not used: the part is made from the sheet whose tmpl names
            // it, and bkt_xml_worksheet adds the name to package.parts itself.
            for (size_t i = 0; rc == 0 && i < model.sheets.size(); ++i) {
                if (model.sheets[i].tmpl && model.sheets[i].tmpl->part == name) rc = bkt_xml_worksheet(package, static_cast<int>(i));
            }
        } else if (name == t.sst_part) {
            package.parts.push_back(name);
        } else {
            // The patches change a copy, so the template's own entry keeps its text.
            std::string text = bytes;
            if (name == "[Content_Types].xml") rc = u.content_types(text);
            else if (name == t.workbook_rels) rc = u.workbook_rels(text);
            else if (name == t.workbook_part) rc = u.workbook(text);
            else if (name == t.styles_part && !u.add_styles) rc = u.styles(text, elements);
            if (rc == 0) rc = bkt_write_part(package, name, text);
        }
        if (rc != 0) return rc;
    }
    for (size_t i = 0; rc == 0 && i < model.sheets.size(); ++i) {
        if (model.sheets[i].tmpl && model.sheets[i].tmpl->copied) rc = bkt_xml_worksheet(package, static_cast<int>(i));
    }
    // The strings were written at the start, but with no such entry in the template the loop has
    // not listed their part, so it is listed here.
    if (rc == 0 && u.add_sst) {
        package.parts.push_back(t.sst_part);
    }
    if (rc == 0 && u.add_styles) {
        rc = bkt_xml_styles(package);
        if (rc == 0) package.parts.push_back(t.styles_part);
    }
    if (rc == 0) rc = bkt_zip_package(package, path);
    (void)book;
    return rc;
}

}  // namespace

int bkt_update_excel2007(XLS_BOOK* book, const char* path)
{
    bkt_model& model = *book->model;
    bkt_template& t = *model.tmpl;
    // Must come before the build, because the worksheets write the cached results of formulas.
    int rc = bkt_recalc_book(book);
    if (rc != 0) {
        return rc;
    }
    update u{book, model, t, {}, false, false};
    for (const auto& [name, bytes] : t.entries) {
        if (name == t.workbook_rels) {
            for (size_t pos = bkt_xml_find(bytes, "Relationship", 0); pos != std::string::npos;
                 pos = bkt_xml_find(bytes, "Relationship", pos + 1)) {
                size_t end = bkt_xml_tag_end(bytes, pos);
                std::string type, target;
                if (end == std::string::npos) break;
                std::string_view tag(bytes.data() + pos, end - pos);
                // Compares just the last ten characters of the type, so the namespace in front of
                // /calcChain does not matter.
                if (bkt_xml_attribute(tag, "Type", type) && type.size() >= 10 &&
                    type.compare(type.size() - 10, 10, "/calcChain") == 0 && bkt_xml_attribute(tag, "Target", target)) {
                    // Turns the target into an entry name: calcChain.xml gets the workbook's
                    // folder in front and /xl/calcChain.xml loses its slash, so for a workbook in
                    // xl/ both become xl/calcChain.xml.
                    u.calc_chain = target[0] == '/' ? target.substr(1) : folder_of(t.workbook_part) + target;
                }
            }
        }
    }
    if (t.sst_part.empty()) {
        u.add_sst = true;
        t.sst_part = folder_of(t.workbook_part) + "sharedStrings.xml";
    }
    if (t.styles_part.empty()) {
        u.add_styles = true;
        t.styles_part = "xl/styles.xml";
    }
    // The function passed on refers to u and path by reference, so it may be called only while
    // this call is running.
    return bkt_run_build(book, false, [&](bkt_package& package) { return build(package, u, path); });
}
