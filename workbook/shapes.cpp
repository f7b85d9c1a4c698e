// .SHAPE: preset geometries with their Japanese default names, and what the drawing
// part holds for shapes and charts.
#include "workbook/shapes.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/format_targets.h"
#include "workbook/package_writer.h"
#include "workbook/property_functions.h"

namespace {

// A shape keeps the index of its row here in `preset`, and bkt_shape_anchor_xml reads the row back
// through it. `name` is the label written to the file and can differ from the word accepted as
// `japanese`, as ROUND_RECT shows.
const struct {
    const char* english;
    const char* japanese;
    const char* preset;
    const char* name;        // the default name, followed by the shape id
} presets[] = {
    {"RECT", "正方形/長方形", "rect", "正方形/長方形"},
    {"ROUND_RECT", "角丸四角形", "roundRect", "四角形: 角を丸くする"},
    {"LINE", "直線", "line", "直線コネクタ"},
    {"ELLIPSE", "楕円", "ellipse", "楕円"},
    {"TRIANGLE", "二等辺三角形", "triangle", "二等辺三角形"},
    {"HEART", "ハート", "heart", "ハート"},
    {"CLOUD", "雲", "cloud", "雲"},
    {"MOON", "月", "moon", "月"},
    {"STAR5", "星", "star5", "星: 5 pt"},
    {"SUN", "太陽", "sun", "太陽"},
    {"UP_ARROW", "上矢印", "upArrow", "矢印: 上"},
    {"DOWN_ARROW", "下矢印", "downArrow", "矢印: 下"},
    {"LEFT_ARROW", "左矢印", "leftArrow", "矢印: 左"},
    {"RIGHT_ARROW", "右矢印", "rightArrow", "矢印: 右"},
    {"FLOWCHART_PROCESS", "フローチャート:処理", "flowChartProcess", "フローチャート: 処理"},
};

// With both offsets at 0 the marker lies on the top left corner of the cell; the drawing format
// counts rows and columns from 0.
std::string marker(const char* tag, int row, int column)
{
    return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(column) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + tag + ">";
}

// The `to` marker names a corner, so it goes one cell past the range for the last cell to be
// covered: rows 1 to 2 and columns 1 to 2 run from corner (1, 1) to corner (3, 3). The clamp keeps
// it on the sheet when the range touches the last row or column.
std::string cells(const bkt_range& r)
{
    return marker("from", r.r1, r.c1) + marker("to", std::min(r.r2 + 1, BKT_MAX_ROWS - 1), std::min(r.c2 + 1, BKT_MAX_COLUMNS - 1));
}

}  // namespace

// The first word of the value picks the preset and the remainder becomes the text in the shape.
// The lists are extended after the last check, so a refused item adds neither a shape nor a
// drawing.
int bkt_apply_shape(bkt_item& item)
{
    bkt_shape shape;
    int rc = bkt_object_target(item, shape.anchor);
    if (rc != 0) {
        return rc;
    }
    std::string word;
    bkt_split_word(item.value, word, shape.text);
    shape.preset = -1;
    for (int i = 0; i < static_cast<int>(std::size(presets)); ++i) {
        if (bkt_same_word(presets[i].english, word) || word == presets[i].japanese) {
            shape.preset = i;
        }
    }
    if (shape.preset < 0) {
        return bkt_fail(item.book, -3, 2200, {item.value});
    }
    bkt_model& model = *item.book->model;
    auto& shapes = model.sheets[item.sheet].shapes;
    bkt_drawing drawing;
    drawing.kind = BKT_DRAW_SHAPE;
    drawing.sheet = item.sheet;
    drawing.row = shape.anchor.r1;
    drawing.column = shape.anchor.c1;
    // The index is the list size before the push: with three shapes stored, the fourth gets 3.
    // Reading it after the push would point one too far.
    drawing.object = static_cast<int>(shapes.size());
    shapes.push_back(std::move(shape));
    model.drawings.push_back(std::move(drawing));
    return 0;
}

// The zero offset and size in the frame do not place the chart; the two cell markers do.
std::string bkt_chart_anchor_xml(const bkt_range& at, int id, int rid)
{
    std::string n = std::to_string(id);
    return "<xdr:twoCellAnchor>" + cells(at) +
           "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + n + "\" name=\"グラフ " + n +
           "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
           "</xdr:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
           "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId" +
           std::to_string(rid) + "\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>";
}

// `preset` must be a valid row of the table, which bkt_apply_shape ensures by refusing unknown
// words. Without text the paragraph is still written, with its alignment but no run.
std::string bkt_shape_anchor_xml(const bkt_shape& shape, int id)
{
    const auto& p = presets[shape.preset];
    std::string n = std::to_string(id);
    std::string text;
    if (!shape.text.empty()) {
        text = "<a:r><a:rPr lang=\"ja-JP\" altLang=\"en-US\" sz=\"1100\"/><a:t>" + bkt_xml_escape(shape.text, 2) + "</a:t></a:r>";
    }
    return "<xdr:twoCellAnchor>" + cells(shape.anchor) + "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + n +
           "\" name=\"" + bkt_xml_escape(std::string(p.name) + " " + n, 1) +
           "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm>"
           "<a:prstGeom prst=\"" + p.preset + "\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:style>"
           "<a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef>"
           "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/>"
           "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></xdr:style><xdr:txBody>"
           "<a:bodyPr vertOverflow=\"clip\" rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/>" + text +
           "</a:p></xdr:txBody></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>";
}
