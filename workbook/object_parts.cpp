// The parts of charts, comments and form controls: written, listed, and named in the
// content types and the sheets' relationships.
#include "workbook/package_writer.h"

#include "workbook/charts.h"
#include "workbook/legacy_drawing.h"

namespace {

// relationship() appends the short type name, such as "comments" or "ctrlProp", to this prefix.
constexpr const char* REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The target is inserted unescaped, so callers must pass text that is valid in an attribute. Those
// here build it from fixed names and part numbers.
std::string relationship(int id, const char* type, const std::string& target)
{
    return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + REL_TYPE + type + "\" Target=\"" + target +
           "\"/>";
}

// The offsets are 0, so a marker lies exactly on the top left corner of its cell. The tags use the
// xdr prefix, which the enclosing element has to declare.
std::string marker(const char* tag, int row, int column)
{
    return std::string("<") + tag + "><xdr:col>" + std::to_string(column) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></" + tag + ">";
}

}  // namespace

int bkt_write_charts(bkt_package& package)
{
    const bkt_model& model = *package.book->model;
    const int sheets = static_cast<int>(model.sheets.size());
    for (const bkt_chart& chart : model.charts) {
        // Only this copy gets the changed sheet index; the model keeps its own order.
        bkt_chart written = chart;
        // In a reversed package the sheets run the other way round: of three sheets, index 0
        // becomes 3 - 1 - 0 = 2 and index 1 stays.
        written.sheet = package.reversed ? sheets - 1 - chart.sheet : chart.sheet;
        int rc = bkt_write_part(package, "xl/charts/chart" + std::to_string(chart.number) + ".xml",
                                bkt_chart_xml(model, written));
        if (rc != 0) {
            return rc;
        }
    }
    return 0;
}

// The drawing plan must be complete before this runs and hold an entry for every sheet of the
// model. A number of 0 there means the sheet has no such part.
int bkt_write_legacy_drawings(bkt_package& package)
{
    const bkt_model& model = *package.book->model;
    const bkt_drawing_plan& plan = package.drawings;
    // The VML names are gathered here and join package.parts together after the loop, not sheet by
    // sheet. An error return leaves them unlisted.
    std::vector<std::string> vml;
    for (size_t s = 0; s < model.sheets.size(); ++s) {
        if (plan.sheet_comments[s] > 0) {
            int rc = bkt_write_part(package, "xl/comments" + std::to_string(plan.sheet_comments[s]) + ".xml",
                                    bkt_comments_xml(package.book, model.sheets[s]));
            if (rc != 0) return rc;
        }
        if (plan.sheet_vml[s] > 0) {
            std::string name = "xl/drawings/vmlDrawing" + std::to_string(plan.sheet_vml[s]) + ".vml";
            bkt_part part;
            int rc = bkt_part_open(package, name, part);
            if (rc != 0) return rc;
            // The plan's number serves twice, as the number in the part name and as the block of
            // shape ids: vmlDrawing2.vml has ids from 2049 on.
            bkt_part_write(part, bkt_vml_xml(model.sheets[s], plan.sheet_vml[s]));
            rc = bkt_part_close(part);
            if (rc != 0) return rc;
            vml.push_back(name);
        }
    }
    package.parts.insert(package.parts.end(), vml.begin(), vml.end());
    return 0;
}

int bkt_write_controls(bkt_package& package)
{
    for (const bkt_sheet& sheet : package.book->model->sheets) {
        for (const bkt_control& c : sheet.controls) {
            // Control numbers are unique in the book, so controls of different sheets cannot meet
            // in one part name.
            int rc = bkt_write_part(package, "xl/ctrlProps/ctrlProp" + std::to_string(c.number) + ".xml",
                                    bkt_control_xml(sheet, c));
            if (rc != 0) return rc;
        }
    }
    return 0;
}

// The part names are built from the same numbers as in the write functions above. A part renamed
// there must be renamed here and in the relationships too, or readers will not find it or its
// type.
std::string bkt_object_content_types(const bkt_package& package)
{
    const bkt_model& model = *package.book->model;
    std::string x;
    for (const bkt_chart& chart : model.charts) {
        x += "<Override PartName=\"/xl/charts/chart" + std::to_string(chart.number) +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>";
    }
    bool vml = false;
    for (size_t s = 0; s < model.sheets.size(); ++s) {
        if (package.drawings.sheet_comments[s] > 0) {
            x += "<Override PartName=\"/xl/comments" + std::to_string(package.drawings.sheet_comments[s]) +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\" />";
        }
        for (const bkt_control& c : model.sheets[s].controls) {
            x += "<Override PartName=\"/xl/ctrlProps/ctrlProp" + std::to_string(c.number) +
                 ".xml\" ContentType=\"application/vnd.ms-excel.controlproperties+xml\"/>";
        }
        // VML parts are typed by their extension instead of one by one. An extension may be
        // declared only once, so the loop just notes whether there is a VML part at all.
        vml = vml || package.drawings.sheet_vml[s] > 0;
    }
    if (vml) {
        x += "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>";
    }
    return x;
}

std::string bkt_sheet_legacy_relationships(const bkt_package& package, int sheet)
{
    // bkt_controls_element() takes its ids from the same plan, which is what makes the r:id of a
    // control in the sheet lead to its entry here.
    bkt_sheet_rels ids = bkt_plan_sheet_rels(package, sheet);
    std::string x;
    if (ids.comments > 0) {
        // Targets are relative to the folder of the sheet parts, so "../comments3.xml" means
        // xl/comments3.xml.
        x += relationship(ids.comments, "comments",
                          "../comments" + std::to_string(package.drawings.sheet_comments[sheet]) + ".xml");
    }
    if (ids.vml > 0) {
        x += relationship(ids.vml, "vmlDrawing",
                          "../drawings/vmlDrawing" + std::to_string(package.drawings.sheet_vml[sheet]) + ".vml");
    }
    const auto& controls = package.book->model->sheets[sheet].controls;
    for (size_t i = 0; i < controls.size(); ++i) {
        // Controls take consecutive ids in list order: if the first has rId5, the third has rId7.
        x += relationship(ids.controls + static_cast<int>(i), "ctrlProp",
                          "../ctrlProps/ctrlProp" + std::to_string(controls[i].number) + ".xml");
    }
    return x;
}

std::string bkt_controls_element(const bkt_package& package, int sheet)
{
    const bkt_sheet& s = package.book->model->sheets[sheet];
    if (s.controls.empty()) {
        return "";
    }
    // Indexed by the control kind, so the order must stay that of the bkt_control_kind values.
    static const char* const names[] = {"Option Button", "Spinner", "Scroll Bar", "Drop Down", "List Box", "Group Box"};
    bkt_sheet_rels ids = bkt_plan_sheet_rels(package, sheet);
    int vml = package.drawings.sheet_vml[sheet];
    // Readers before the 2010 format draw the controls from the VML drawing alone.
    std::string x = "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                    "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><mc:Choice Requires=\"x14\">"
                    "<controls xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\">";
    for (size_t i = 0; i < s.controls.size(); ++i) {
        const bkt_control& c = s.controls[i];
        // This id joins the control to its VML shape. Both count the sheet's comments first, so
        // the comments and controls must not change between writing the drawing and writing the
        // sheet.
        int shape = bkt_control_shape_id(s, i, vml);
        // The number in the name is the shape's position in the drawing. With drawing 1, two
        // comments and a drop control first, the shape is 1027 and the name "Drop Down 3". The
        // "to" marker adds 1 because the range includes its last row and column, as in the VML
        // anchor.
        x += "<control shapeId=\"" + std::to_string(shape) + "\" r:id=\"rId" + std::to_string(ids.controls + static_cast<int>(i)) +
             "\" name=\"" + names[c.kind] + " " + std::to_string(shape - 1024 * vml) +
             "\"><controlPr defaultSize=\"0\" autoFill=\"0\" autoLine=\"0\" autoPict=\"0\"><anchor moveWithCells=\"1\">" +
             marker("from", c.anchor.r1, c.anchor.c1) + marker("to", c.anchor.r2 + 1, c.anchor.c2 + 1) +
             "</anchor></controlPr></control>";
    }
    return x + "</controls></mc:Choice></mc:AlternateContent>";
}
