// xl/drawings/drawing%d.xml with its relationships, the sheets' picture relationships,
// xl/media/image%d.* and the package thumbnail.
#include "pictures/file_kinds.h"
#include "workbook/book_text.h"
#include "workbook/package_writer.h"
#include "workbook/charts.h"
#include "workbook/picture_store.h"
#include "workbook/shapes.h"

#include <cmath>
#include <cstdio>

namespace {

// Writes the drawing parts of the sheets with their relationships, names the media parts and
// copies picture bytes into the ZIP. The numbers and ids come from the plan in package.drawings,
// which must be complete before anything here runs. bkt_write_drawings_and_media builds each
// sheet's drawing and relationships together, then lists the parts and records which object stands
// behind each media name; bkt_zip_media later fetches the bytes for such an object.
constexpr const char* REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The tail closes the element, so a caller can add attributes through it, as the external
// hyperlinks do with TargetMode.
std::string relationship(int id, const char* type, const std::string& target, const char* tail = "/>")
{
    return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + REL_TYPE + type + "\" Target=\"" +
           bkt_xml_escape(target, 1) + "\"" + tail;
}

std::string media_name(const bkt_package& package, size_t object)
{
    // The drawing relationships, the background relationship and the part list build the name
    // here, so the three agree. A kind without an extension gets "bin".
    const char* extension = qln_picture_extension(package.book->model->drawings[object].picture.kind);
    return "image" + std::to_string(package.drawings.media[object]) + "." + (extension != nullptr ? extension : "bin");
}

// Writes a part that is listed later.
int write_unlisted(bkt_package& package, const std::string& name, std::string_view text)
{
    bkt_part part;
    int rc = bkt_part_open(package, name, part);
    if (rc != 0) {
        return rc;
    }
    bkt_part_write(part, text);
    return bkt_part_close(part);
}

// One picture's anchor: its cell, offsets and size in EMU.
int picture_anchor(const bkt_package& package, size_t object, std::string& x)
{
    const bkt_drawing& d = package.book->model->drawings[object];
    const bkt_picture& p = d.picture;
    // One id serves as the shape's id, as the number in its name and as the relationship of its
    // image. A linked picture also uses id + 1, so the plan must leave that number free.
    const int id = package.drawings.shape_id[object];
    const double offset_x = d.offset_x * 189750, offset_y = d.offset_y * 189750;
    // Pixels at 96 to the inch become centimetres and then EMU: a width of 96 at scale 1 is 2.54 *
    // 360272, written as 915090.
    const double cx = p.width / 96.0 * 2.54 * 360272 * p.scale_x;
    const double cy = p.height / 96.0 * 2.54 * 360272 * p.scale_y;
    if (cx < 0 || cy < 0) {
        return bkt_fail_internal(package.book, -1,
                                 "width=" + std::to_string(p.width) + " height=" + std::to_string(p.height));
    }
    // Coordinates must be whole numbers in the XML, so the fraction is dropped towards zero.
    auto whole = [](double v) { return std::to_string(static_cast<long long>(std::trunc(v))); };
    std::string name = "<xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture " + std::to_string(id) + "\"";
    if (d.link.empty()) {
        name += "/>";
    } else {
        name += "><a:hlinkClick r:id=\"rId" + std::to_string(id + 1) +
                "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/></xdr:cNvPr>";
    }
    std::string rotation;
    if (p.rotation != 0) {
        // DrawingML counts clockwise in 60000ths of a degree, and the sign is turned here: a
        // rotation of 90 is written as -5400000.
        rotation = " rot=\"" + whole(-(p.rotation * 60000)) + "\"";
    }
    // The cell offsets are scaled down by 6.838 while a:off keeps the full value: an offset_x of 1
    // gives 27749 in colOff and 189750 in a:off.
    x += "<xdr:oneCellAnchor><xdr:from><xdr:col>" + std::to_string(d.column) + "</xdr:col><xdr:colOff>" +
         whole(offset_x / 6.838) + "</xdr:colOff><xdr:row>" + std::to_string(d.row) + "</xdr:row><xdr:rowOff>" +
         whole(offset_y / 6.838) + "</xdr:rowOff></xdr:from><xdr:ext cx=\"" + whole(cx) + "\" cy=\"" + whole(cy) +
         "\"/><xdr:pic><xdr:nvPicPr>" + name +
         "<xdr:cNvPicPr preferRelativeResize=\"0\"><a:picLocks/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill>"
         "<a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:embed=\"rId" +
         std::to_string(id) +
         "\" cstate=\"print\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm" + rotation +
         "><a:off x=\"" + whole(offset_x) + "\" y=\"" + whole(offset_y) +
         "\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
         "</xdr:pic><xdr:clientData/></xdr:oneCellAnchor>";
    return 0;
}

// Builds both texts in one pass so that each rId used in the drawing gets its entry in the
// relationships. On failure the two strings are left incomplete and must not be written.
int drawing_part(bkt_package& package, int sheet, std::string& x, std::string& rels)
{
    const auto& drawings = package.book->model->drawings;
    x = BKT_XML_DECLARATION;
    x += "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
    rels = BKT_XML_DECLARATION;
    rels += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < drawings.size(); ++i) {
        // Takes only objects planned for this sheet; a shape id of 0 marks one that gets no
        // anchor.
        if (package.drawings.written_sheet[i] != sheet || package.drawings.shape_id[i] == 0) {
            continue;
        }
        const bkt_drawing& d = drawings[i];
        int id = package.drawings.shape_id[i];
        const bkt_model& model = *package.book->model;
        if (d.kind == BKT_DRAW_CHART) {
            const bkt_chart& chart = model.charts[d.object];
            x += bkt_chart_anchor_xml(bkt_chart_anchor(chart), id, id);
            rels += relationship(id, "chart", "../charts/chart" + std::to_string(chart.number) + ".xml");
            continue;
        }
        // Shapes are described entirely within the drawing, so no relationship is added for them.
        if (d.kind == BKT_DRAW_SHAPE) {
            x += bkt_shape_anchor_xml(model.sheets[sheet].shapes[d.object], id);
            continue;
        }
        if (!qln_is_picture_kind(d.picture.kind)) {
            return bkt_fail_internal(package.book, -1, "book->draw[" + std::to_string(i) +
                                                           "].image->type=" + std::to_string(d.picture.kind));
        }
        int rc = picture_anchor(package, i, x);
        if (rc != 0) {
            return rc;
        }
        rels += relationship(id, "image", "../media/" + media_name(package, i));
        // Must use the same id + 1 as the hlinkClick written by picture_anchor().
        if (!d.link.empty()) {
            rels += relationship(id + 1, "hyperlink", d.link, " TargetMode=\"External\"/>");
        }
    }
    x += "</xdr:wsDr>";
    rels += "</Relationships>";
    return 0;
}

}  // namespace

// Returns only the Relationship elements, without the enclosing root, and an empty string when the
// sheet has neither a background nor a drawing. An id of 0 means the sheet lacks that item.
std::string bkt_sheet_drawing_relationships(const bkt_package& package, int sheet)
{
    bkt_sheet_rels ids = bkt_plan_sheet_rels(package, sheet);
    std::string x;
    if (ids.background > 0) {
        size_t object = static_cast<size_t>(package.drawings.background[sheet]);
        x += relationship(ids.background, "image", "../media/" + media_name(package, object), " />");
    }
    if (ids.drawing > 0) {
        x += relationship(ids.drawing, "drawing",
                          "../drawings/drawing" + std::to_string(package.drawings.sheet_drawing[sheet]) + ".xml");
    }
    return x;
}

int bkt_write_drawings_and_media(bkt_package& package)
{
    const auto& drawings = package.book->model->drawings;
    const bkt_drawing_plan& plan = package.drawings;
    std::vector<std::string> listed;
    for (size_t s = 0; s < plan.sheet_drawing.size(); ++s) {
        // The part number comes from the plan and need not equal the sheet's index; 0 means the
        // sheet has no drawing.
        int n = plan.sheet_drawing[s];
        if (n == 0) {
            continue;
        }
        std::string x, rels;
        int rc = drawing_part(package, static_cast<int>(s), x, rels);
        std::string name = "xl/drawings/drawing" + std::to_string(n) + ".xml";
        std::string rels_name = "xl/drawings/_rels/drawing" + std::to_string(n) + ".xml.rels";
        if (rc == 0) rc = write_unlisted(package, name, x);
        if (rc == 0) rc = write_unlisted(package, rels_name, rels);
        if (rc != 0) {
            return rc;
        }
        // Names go in as pairs, the drawing at an even index and its relationships right after it.
        // The two loops at the end rely on this.
        listed.push_back(name);
        listed.push_back(rels_name);
    }
    std::vector<std::string> media;
    for (size_t i = 0; i < drawings.size(); ++i) {
        // Objects without a media number have no bytes to store and are passed over.
        if (plan.media[i] != 0) {
            media.push_back("xl/media/" + media_name(package, i));
            package.media[media.back()] = i;
        }
    }
    package.parts.insert(package.parts.end(), media.begin(), media.end());
    // The list of parts gets the media first, then the drawings, then their relationships: two
    // sheets give drawing1, drawing2, then the relationships of 1 and 2.
    for (size_t k = 0; k < listed.size(); k += 2) {
        package.parts.push_back(listed[k]);
    }
    for (size_t k = 1; k < listed.size(); k += 2) {
        package.parts.push_back(listed[k]);
    }
    return 0;
}

// The first call opens the picture reader and keeps it in the package, and later calls reuse it,
// so pictures should be asked for in the order of the listed media parts.
int bkt_zip_media(bkt_package& package, size_t object, const std::function<bool(std::string_view)>& sink)
{
    // The media parts stand in the ZIP in the order their bytes were put: one pass reads them.
    if (package.pictures == nullptr) {
        package.pictures = std::make_shared<bkt_picture_reader>();
        int rc = bkt_open_pictures(package.book, *package.pictures);
        if (rc != 0) {
            return rc;
        }
    }
    return bkt_copy_picture(package.book, *package.pictures, package.book->model->drawings[object].picture, sink);
}
