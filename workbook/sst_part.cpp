// xl/sharedStrings.xml: entries sorted by text and merged, unless some carry rich text.
#include "workbook/package_writer.h"

#include "workbook/book_text.h"
#include "workbook/style_records.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace {

constexpr size_t MAX_ENTRY = 102300;

// Sorts the entries by text and maps every entry to the index of its text. Equal
// texts are gathered first, so only distinct texts are sorted.
std::vector<int> sorted_order(const std::vector<bkt_sst_entry>& sst, std::vector<int>& map)
{
    std::unordered_map<std::string_view, int> distinct;
    distinct.reserve(sst.size() / 4 + 16);
    std::vector<int> unique;
    map.assign(sst.size(), 0);
    for (size_t i = 0; i < sst.size(); ++i) {
        auto [at, added] = distinct.emplace(sst[i].text, static_cast<int>(unique.size()));
        if (added) {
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
    std::string x = text.find(' ') != std::string::npos ? "<t xml:space=\"preserve\">" : "<t>";
    bkt_xml_escape_append(x, text, 2);
    return x + "</t>";
}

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
    int rc = bkt_part_open(package, "xl/sharedStrings.xml", part);
    if (rc != 0) {
        return rc;
    }
    std::string n = std::to_string(written.size());
    bkt_part_write(part, BKT_XML_DECLARATION);
    bkt_part_write(part, "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" + n +
                             "\" uniqueCount=\"" + n + "\">");
    for (int index : written) {
        const bkt_sst_entry& entry = model.sst[index];
        if (entry.text.size() > MAX_ENTRY) {
            bkt_part_close(part);
            return -9;
        }
        bkt_part_write(part, entry_element(entry, model.fonts[0]));
    }
    bkt_part_write(part, "</sst>");
    return bkt_part_close(part);
}
