// xl/styles.xml: number formats, fonts, fills, borders and cell formats in index order.
#include "workbook/package_writer.h"

#include "workbook/number_formats.h"
#include "workbook/style_records.h"

#include <cstdio>

namespace {

// Ids from `id` upward, skipping 185, 195 and 205.
void assign_numfmt_ids(std::vector<bkt_numfmt>& formats, int id)
{
    // Ids follow vector order and overwrite whatever the records held, so the result depends only
    // on the order and the starting id.
    for (bkt_numfmt& f : formats) {
        // Starting from 184, three formats get 184, 186 and 187.
        while (id == 185 || id == 195 || id == 205) {
            ++id;
        }
        f.id = id++;
    }
}

std::string numfmt_elements(const std::vector<bkt_numfmt>& formats)
{
    std::string x;
    for (const bkt_numfmt& f : formats) {
        // The format code goes in as it stands, so it must already be escaped for use in an XML
        // attribute.
        x += "<numFmt numFmtId=\"" + std::to_string(f.id) + "\" formatCode=\"" + f.code + "\"";
        // The two endings differ only in a space and mean the same to an XML parser.
        x += f.kind >= 511 && f.kind <= 516 ? " />" : "/>";
    }
    return x;
}

std::string font_elements(const std::vector<bkt_font>& fonts)
{
    std::string x;
    for (const bkt_font& f : fonts) {
        std::string flags = bkt_font_flags(f.style, f.decoration);
        std::string color;
        // Colour codes 0 (black) and -2 (no colour) write no RGB value. A hyperlink font then
        // takes a theme colour instead, so a colour chosen explicitly wins over the hyperlink
        // look.
        if (f.color.code != 0 && f.color.code != -2) {
            color = "<color rgb=\"" + bkt_color_argb(f.color) + "\"/>";
        } else if (f.style & 0x20) {
            color = "<color theme=\"10\"/>";
        }
        // The family below is derived from this written name, not from the font code, so built-in
        // and free names follow the same rules.
        std::string name = bkt_font_written_name(f);
        x += "<font>" + flags + "<sz val=\"" + std::to_string(static_cast<int>(f.size)) + "\"/>" + color +
             "<name val=\"" + bkt_xml_escape(name, 1) + "\"/><family val=\"" +
             std::to_string(bkt_font_family(name)) + "\"/><charset val=\"128\"/></font>";
    }
    return x;
}

std::string color_element(const char* tag, const bkt_color& c)
{
    // Code -2 means no colour, and the element is then left out altogether.
    return c.code == -2 ? std::string() : std::string("<") + tag + " rgb=\"" + bkt_color_argb(c) + "\"/>";
}

// The gradient number indexes the kinds table directly, so it must lie between 1 and 6;
// fill_elements checks this before the call.
std::string gradient_fill(const bkt_fill& f)
{
    static const char* const kinds[] = {"", " degree=\"0\"", " degree=\"90\"", " degree=\"45\"", " degree=\"135\"",
                                        " type=\"path\"", " type=\"path\" left=\"0.5\" right=\"0.5\" top=\"0.5\" bottom=\"0.5\""};
    // A gradient needs both end colours, so a missing first colour becomes white and a missing
    // second one blue.
    std::string c1 = "<color rgb=\"" + bkt_color_argb(f.color1.code == -2 ? bkt_color{3, {0xFF, 0xFF, 0xFF}} : f.color1) + "\"/>";
    std::string c2 = "<color rgb=\"" + bkt_color_argb(f.color2.code == -2 ? bkt_color{15, {0, 0, 0xFF}} : f.color2) + "\"/>";
    // Variation 3 and above runs from the first colour to the second and back, with the second at
    // the middle. Variation 2 swaps the ends, and other values run straight. Red and no second
    // colour with variation 2 gives blue at 0 and red at 1.
    std::string stops = f.variation >= 3
        ? "<stop position=\"0\">" + c1 + "</stop><stop position=\"0.5\">" + c2 + "</stop><stop position=\"1\">" + c1 + "</stop>"
        : "<stop position=\"0\">" + (f.variation == 2 ? c2 : c1) + "</stop><stop position=\"1\">" + (f.variation == 2 ? c1 : c2) + "</stop>";
    return std::string("<fill><gradientFill") + kinds[f.gradient] + ">" + stops + "</gradientFill></fill>";
}

std::string fill_elements(const std::vector<bkt_fill>& fills)
{
    std::string x;
    for (const bkt_fill& f : fills) {
        // A valid gradient takes the place of the pattern. A number outside the range falls
        // through to the pattern branches instead of reading past the table of kinds.
        if (f.gradient > 0 && f.gradient <= 6) {
            x += gradient_fill(f);
        } else if (f.fg.code == -2) {
            x += std::string("<fill><patternFill patternType=\"") + bkt_pattern_name(f.pattern) + "\"/></fill>";
        } else {
            x += std::string("<fill><patternFill patternType=\"") + bkt_pattern_name(f.pattern) + "\">" +
                 color_element("fgColor", f.fg) + "<bgColor indexed=\"64\"/></patternFill></fill>";
        }
    }
    return x;
}

std::string side_element(const char* tag, const bkt_border& b, int side)
{
    // A side without a line still gets an empty element, so every border has the same children in
    // the same order.
    if (b.style[side] == 0) {
        return std::string("<") + tag + "/>";
    }
    // Code -3 on a side means it has no colour of its own and follows the colour of the whole
    // border.
    const bkt_color& c = b.side_color[side].code == -3 ? b.color : b.side_color[side];
    // Black and no colour both become the automatic colour, so RGB is written only for other
    // colours.
    std::string color = c.code == 0 || c.code == -2 ? "<color auto=\"1\"/>" : "<color rgb=\"" + bkt_color_argb(c) + "\"/>";
    return std::string("<") + tag + " style=\"" + bkt_line_style_name(b.style[side]) + "\">" + color + "</" + tag + ">";
}

std::string border_elements(const std::vector<bkt_border>& borders)
{
    std::string x;
    for (const bkt_border& b : borders) {
        x += "<border";
        if (b.diagonal_up) x += " diagonalUp=\"1\"";
        if (b.diagonal_down) x += " diagonalDown=\"1\"";
        // The file format fixes the order left, right, top, bottom, diagonal, so these calls
        // cannot be rearranged.
        x += ">" + side_element("left", b, SIDE_LEFT) + side_element("right", b, SIDE_RIGHT) +
             side_element("top", b, SIDE_TOP) + side_element("bottom", b, SIDE_BOTTOM);
        // The diagonal line shows only with a direction. Without one, the side's style and colour
        // are left out.
        x += b.diagonal_up || b.diagonal_down ? side_element("diagonal", b, SIDE_DIAGONAL) : "<diagonal/>";
        x += "</border>";
    }
    return x;
}

std::string alignment(const bkt_xf& xf, bool elapsed)
{
    // Elapsed-time formats get this fixed alignment, whatever alignment, rotation or flags the
    // record holds.
    if (elapsed) {
        return "<alignment vertical=\"center\"/>";
    }
    std::string a;
    const char* v = bkt_align_vertical(xf.align);
    const char* h = bkt_align_horizontal(xf.align);
    if (*v) a += std::string(" vertical=\"") + v + "\"";
    if (*h) a += std::string(" horizontal=\"") + h + "\"";
    // An explicit angle, including 0, wins over the vertical-text flag. The value 255 is not an
    // angle: in this format it stands for stacked upright text.
    if (xf.rotation >= 0) a += " textRotation=\"" + std::to_string(xf.rotation) + "\"";
    else if (xf.flags & 0x01) a += " textRotation=\"255\"";
    if (xf.indent > 0) a += " indent=\"" + std::to_string(xf.indent) + "\"";
    if (xf.flags & 0x02) a += " wrapText=\"1\"";
    if (xf.flags & 0x04) a += " shrinkToFit=\"1\"";
    return a.empty() ? std::string() : "<alignment" + a + "/>";
}

std::string xf_elements(const bkt_model& model, const bkt_style_offsets& at)
{
    std::string x;
    for (const bkt_xf& xf : model.xfs) {
        // A negative numfmt means the record uses a built-in format id; otherwise it is an index
        // into the model's number formats and must be in range.
        const bkt_numfmt* record = xf.numfmt >= 0 ? &model.numfmts[xf.numfmt] : nullptr;
        bool general = record != nullptr && record->kind == NUMFMT_GENERAL;
        bool elapsed = record != nullptr && record->kind == 404;
        // Picks in this order: the built-in id without a record, 46 for an elapsed-time record,
        // otherwise the id assign_numfmt_ids gave to the record.
        int id = record == nullptr ? xf.builtin : elapsed ? 46 : record->id;
        x += "<xf ";
        if (!general) x += "numFmtId=\"" + std::to_string(id) + "\" ";
        // Indexes in the model count from 0. The offsets turn them into positions in the
        // stylesheet that receives the elements, while the tests below use the model's own
        // indexes.
        x += "fontId=\"" + std::to_string(xf.font + at.fonts) + "\" fillId=\"" + std::to_string(xf.fill + at.fills) +
             "\" borderId=\"" + std::to_string(xf.border + at.borders) + "\"";
        if (xf.border >= 1) x += " applyBorder=\"1\"";
        // A parent outside the cell style list falls back to 0. With two cell styles, parent 1
        // stays 1; with only one, it becomes 0.
        x += " xfId=\"" + std::to_string(xf.parent < at.style_xfs ? xf.parent : 0) + "\"";
        // Fills 0 and 1 are the two reserved ones, so only later fills count as chosen.
        if (xf.fill >= 2) x += " applyFill=\"1\"";
        if (xf.font != 0) x += " applyFont=\"1\"";
        if (id != 0 && !general) x += " applyNumberFormat=\"1\"";
        else if (xf.kind == 2) x += " quotePrefix=\"1\" applyAlignment=\"1\"";
        if (xf.unlocked) x += " applyProtection=\"1\"";
        std::string inner = alignment(xf, elapsed);
        if (xf.unlocked) inner += "<protection locked=\"0\"/>";
        // Kind 2 is left out because the branch above can already have written applyAlignment, and
        // repeating an attribute would make the XML ill-formed.
        if (!inner.empty() && xf.kind != 2) x += " applyAlignment=\"1\"";
        x += ">" + inner + "</xf>";
    }
    return x;
}

std::string wrapped(const char* tag, size_t count, const std::string& elements)
{
    // The count must equal the number of elements in the text, so callers take both from the same
    // vector.
    return std::string("<") + tag + " count=\"" + std::to_string(count) + "\">" + elements + "</" + tag + ">";
}

}  // namespace

void bkt_style_elements(bkt_model& model, const bkt_style_offsets& at, std::string out[5])
{
    // Must come first: the number format elements and the cell formats both read the ids assigned
    // here. This changes the model, not just the output.
    assign_numfmt_ids(model.numfmts, at.first_numfmt);
    out[0] = numfmt_elements(model.numfmts);
    out[1] = font_elements(model.fonts);
    out[2] = fill_elements(model.fills);
    out[3] = border_elements(model.borders);
    out[4] = xf_elements(model, at);
}

int bkt_xml_styles(bkt_package& package)
{
    bkt_model& model = *package.book->model;
    std::string elements[5];
    bkt_style_elements(model, bkt_style_offsets{}, elements);
    std::string x = BKT_XML_DECLARATION;
    x.reserve(65536);
    x += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // The schema fixes the order of these sections, so new ones cannot simply be appended at the
    // end.
    x += wrapped("numFmts", model.numfmts.size(), elements[0]);
    x += wrapped("fonts", model.fonts.size(), elements[1]);
    x += wrapped("fills", model.fills.size(), elements[2]);
    x += wrapped("borders", model.borders.size(), elements[3]);
    // Entry 0 is the normal style and entry 1 the hyperlink style. The latter names font 2, which
    // relies on the font order set by bkt_default_styles.
    x += "<cellStyleXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><alignment vertical=\"center\"/></xf>"
         "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\"><alignment vertical=\"center\"/></xf></cellStyleXfs>";
    x += wrapped("cellXfs", model.xfs.size(), elements[4]);
    // Each xfId here is a position in the two cell style formats above, so 1 links the hyperlink
    // style to font 2.
    x += "<cellStyles count=\"2\"><cellStyle name=\"ハイパーリンク\" xfId=\"1\" builtinId=\"8\"/>"
         "<cellStyle name=\"標準\" xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/>"
         "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
    bkt_part part;
    int rc = bkt_part_open(package, "xl/styles.xml", part);
    if (rc != 0) {
        return rc;
    }
    bkt_part_write(part, x);
    return bkt_part_close(part);
}
