// xl/sharedStrings.xml: entries sorted by text and merged, unless some carry rich text.
#include "workbook/package_writer.h"

#include "workbook/book_text.h"
#include "workbook/style_records.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace {

// Limit on the text of one entry, in bytes; a longer one ends the part with -9.
constexpr size_t MAX_ENTRY = 102300;

// Sorts the entries by text and maps every entry to the index of its text. Equal
// texts are gathered first, so only distinct texts are sorted.
std::vector<int> sorted_order(const std::vector<bkt_sst_entry>& sst, std::vector<int>& map)
{
    // The keys are views into the entries' texts, so `sst` must not change while this map is in
    // use. For the texts b, a, b the first pass gives unique = 0, 1 and map = 0, 1, 0. Sorting
    // puts a first, so rank = 1, 0, the returned list is 1, 0 and the final map is 1, 0, 1.
    std::unordered_map<std::string_view, int> distinct;
    distinct.reserve(sst.size() / 4 + 16);
    std::vector<int> unique;
    map.assign(sst.size(), 0);
    for (size_t i = 0; i < sst.size(); ++i) {
        auto [at, added] = distinct.emplace(sst[i].text, static_cast<int>(unique.size()));
        if (added) {
            // The first entry with a text represents all its duplicates.
            unique.push_back(static_cast<int>(i));
        }
        map[i] = at->second;
    }
    std::vector<int> order(unique.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return sst[unique[a]].text < sst[unique[b]].text; });
    std::vector<int> rank(unique.size());
    std::vector<int> written(unique.size());
    for (size_t k = 0; k < order.size(); ++k) {
        rank[order[k]] = static_cast<int>(k);
        written[k] = unique[order[k]];
    }
    for (int& m : map) {
        m = rank[m];
    }
    return written;
}

std::string text_element(const std::string& text)
{
    // Without the attribute a reader may drop blanks at the ends of the text.
    std::string x = text.find(' ') != std::string::npos ? "<t xml:space=\"preserve\">" : "<t>";
    bkt_xml_escape_append(x, text, 2);
    return x + "</t>";
}

// Whatever the run leaves unset comes from `base`: a size of 0 or less and an empty font name.
// Colours 0 and -2 write no colour element.
std::string run_properties(const XLS_SST_RUN& f, const bkt_font& base)
{
    std::string x = "<rPr>" + bkt_font_flags(f.style, f.decoration);
    x += "<sz val=\"" + std::to_string(static_cast<int>(f.size > 0 ? f.size : base.size)) + "\"/>";
    if (f.color == -1 || (f.color > 0 && f.color != -2)) {
        bkt_color c{f.color, {f.rgb[0], f.rgb[1], f.rgb[2]}};
        x += "<color rgb=\"" + bkt_color_argb(c) + "\"/>";
    }
    std::string name = f.font_name[0] != '\0' ? std::string(f.font_name) : bkt_font_written_name(base);
    x += "<rFont val=\"" + bkt_xml_escape(name, 1) + "\"/><family val=\"" + std::to_string(bkt_font_family(name)) +
         "\"/><charset val=\"128\"/></rPr>";
    return x;
}

bool has_multibyte(const std::string& text)
{
    // The bytes are read as unsigned because plain char may be signed, and then no byte would
    // reach 0x80.
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return true;
        }
    }
    return false;
}

// For each entry, the font of an Arial cell showing it (-1 none): Arial has no Japanese
// characters, so such texts are written as one run in the Japanese font.
std::vector<int> arial_fonts(const bkt_model& model)
{
    std::vector<int> font(model.sst.size(), -1);
    // The fonts are looked at first, so a book without Arial is spared the walk over its cells.
    bool any = false;
    for (const bkt_font& f : model.fonts) {
        any = any || bkt_font_written_name(f) == "Arial";
    }
    for (size_t i = 0; any && i < model.sheets.size(); ++i) {
        const bkt_sheet& sheet = model.sheets[i];
        for (const bkt_row& row : sheet.rows) {
            for (int c = 0; c < row.used && c < static_cast<int>(row.cells.size()); ++c) {
                const bkt_cell& cell = row.cells[c];
                if (cell.type != CELL_SHARED || cell.xf < 0) {
                    continue;
                }
                int f = model.xfs[cell.xf].font;
                if (bkt_font_written_name(model.fonts[f]) == "Arial") {
                    // `whole` is the entry's index in the model. If several Arial cells show the
                    // entry, the last one visited decides the font.
                    font[cell.whole] = f;
                }
            }
        }
    }
    return font;
}

// A run's properties take the place of the cell's font, so size, colour, bold, italic and
// underline are copied from it and just the typeface changes.
std::string japanese_run(const std::string& text, const bkt_font& f)
{
    std::string flags;
    if (f.style & 0x02) flags += "<b/>";
    if (f.style & 0x01) flags += "<i/>";
    if (f.style & 0x04) flags += "<u/>";
    std::string color = f.color.code != 0 && f.color.code != -2 ? "<color rgb=\"" + bkt_color_argb(f.color) + "\"/>" : "";
    return "<si><r><rPr>" + flags + "<sz val=\"" + std::to_string(static_cast<int>(f.size)) + "\"/>" + color +
           "<rFont val=\"ＭＳ Ｐゴシック\"/><family val=\"3\"/><charset val=\"128\"/></rPr>" + text_element(text) +
           "</r><phoneticPr fontId=\"1\"/></si>";
}

std::string entry_element(const bkt_sst_entry& entry, const bkt_font& base)
{
    if (entry.runs.empty()) {
        return "<si>" + text_element(entry.text) + "<phoneticPr fontId=\"1\"/></si>";
    }
    // Run properties and text are the only children of a run; the phonetic
    // properties belong to the whole entry.
    std::string x = "<si>";
    for (const bkt_run& run : entry.runs) {
        x += "<r>" + run_properties(run.format, base) + text_element(run.text) + "</r>";
    }
    return x + "<phoneticPr fontId=\"1\"/></si>";
}

}  // namespace

// `written` lists the model entries in file order, and package.sst_map leads from a model index to
// its place in that list. With rich text both are the plain sequence 0, 1, 2 and so on, because
// merging by text would join entries whose runs differ.
int bkt_xml_sst(bkt_package& package)
{
    bkt_model& model = *package.book->model;
    std::vector<int> written;
    if (model.sst_rich) {
        written.resize(model.sst.size());
        std::iota(written.begin(), written.end(), 0);
        package.sst_map = written;
    } else {
        written = sorted_order(model.sst, package.sst_map);
    }
    bkt_part part;
    int rc = bkt_part_open(package, package.sst_part, part);
    if (rc != 0) {
        return rc;
    }
    std::string n = std::to_string(written.size());
    bkt_part_write(part, BKT_XML_DECLARATION);
    bkt_part_write(part, "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" + n +
                             "\" uniqueCount=\"" + n + "\">");
    std::vector<int> arial = arial_fonts(model);
    // arial_fonts counts by model index, while the loop below counts by file position, so the
    // fonts go through sst_map. Merged entries share one position, and the last font found for it
    // stays.
    std::vector<int> written_arial(written.size(), -1);
    for (size_t i = 0; i < arial.size(); ++i) {
        if (arial[i] >= 0) {
            written_arial[package.sst_map[i]] = arial[i];
        }
    }
    for (size_t k = 0; k < written.size(); ++k) {
        const bkt_sst_entry& entry = model.sst[written[k]];
        if (entry.text.size() > MAX_ENTRY) {
            // The part is closed before leaving, so that it does not stay open after the error.
            bkt_part_close(part);
            return -9;
        }
        // Template entries hold the lowest model indexes. As a merged text is represented by its
        // first entry, a later duplicate of a template text is also written in the template's
        // form. This test comes first, so template entries are not rewritten for Arial.
        if (static_cast<size_t>(written[k]) < model.sst_template.size()) {
            bkt_part_write(part, model.sst_template[written[k]]);  // a template's entry as it stands
        } else if (written_arial[k] >= 0 && entry.runs.empty() && has_multibyte(entry.text)) {
            bkt_part_write(part, japanese_run(entry.text, model.fonts[written_arial[k]]));
        } else {
            bkt_part_write(part, entry_element(entry, model.fonts[0]));
        }
    }
    bkt_part_write(part, "</sst>");
    return bkt_part_close(part);
}
