// xl/charts/chart%d.xml: a chart space holding the chart of one kind, its series with
// the cached values of their cells, its axes, legend and options.
#include "workbook/charts.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/package_writer.h"
#include "workbook/style_records.h"

#include <cstdlib>
#include <cstring>

namespace {

// Builds the XML of one chart part and works out which cells form its series. bkt_chart_series_of
// splits the data range into names, categories and values; bkt_chart_xml then runs a writer whose
// methods each append to one string, so the order of the calls is the order of the elements. The
// plot step writes the series with cached cell texts, then the axes that share its ids. Cells are
// read straight from the sheet's sparse rows, and a missing cell counts as blank. bkt_chart_anchor
// stands apart and only chooses where the chart sits on the sheet.
constexpr int AXIS_CATEGORY = 500000001;
// These ids tie a plot's c:axId entries to the axis definitions, and each axis to the one it
// crosses. They need to differ only within one chart part, so every chart reuses the same three.
constexpr int AXIS_VALUE = 500000002;
constexpr int AXIS_SERIES = 500000003;

// Kinds are told apart by their plot element, so two kinds that share an element take the same
// branches here; direction, shape and three_d then separate them.
bool is(const bkt_chart_kind& k, const char* element) { return std::strcmp(k.element, element) == 0; }

// Rows are stored only as far as they are used, so a range may reach past them; such a cell comes
// back as nullptr and the helpers below take that as blank. Row and column are zero-based and must
// not be negative.
const bkt_cell* cell_at(const bkt_sheet& sheet, int row, int column)
{
    if (row >= static_cast<int>(sheet.rows.size()) || column >= sheet.rows[row].used) return nullptr;
    return &sheet.rows[row].cells[column];
}

// A formula value counts as a number whatever its cached text holds, which is why data() also
// checks for an empty text. A blank cell is not numeric.
bool numeric(const bkt_cell* c)
{
    if (c == nullptr) return false;
    switch (c->type) {
    case CELL_INTEGER: case CELL_DECIMAL: case CELL_PERCENT: case CELL_PERCENT2: case CELL_DATE:
    case CELL_DATETIME: case CELL_TIME: case CELL_TIME_SECONDS: case CELL_FORMULA_VALUE: return true;
    default: return false;
    }
}

// Formula values are left out, so a heading row made only of formulas is not taken for names.
bool textual(const bkt_cell* c) { return c != nullptr && (c->type == CELL_SHARED || c->type == CELL_TEXT || c->type == CELL_INLINE); }

// The text a cell shows in a cache.
std::string shown(const bkt_model& model, const bkt_sheet& sheet, const bkt_cell* c, int row, int column)
{
    if (c == nullptr) return "";
    switch (c->type) {
    case CELL_SHARED: return model.sst[c->whole].text;
    case CELL_INLINE: return c->text;
    case CELL_DATE: return std::to_string(c->whole);
    // The whole days come from the number and the fraction from the stored text: whole 45000 with
    // text "0.5" gives "45000.5", and a text without a point gives "45000".
    case CELL_DATETIME: case CELL_TIME: case CELL_TIME_SECONDS: {
        size_t point = c->text.find('.');
        return std::to_string(c->whole) + (point == std::string::npos ? "" : c->text.substr(point));
    }
    case CELL_FORMULA_VALUE: {
        // The key numbers cells row by row, so row 2, column 3 is 2 * BKT_MAX_COLUMNS + 3. The
        // cast comes before the multiplication so that the product is formed in 64 bits.
        auto it = sheet.cached.find(static_cast<long long>(row) * BKT_MAX_COLUMNS + column);
        // A formula with no cached result shows as empty, and a number cache then leaves its point
        // out.
        return it != sheet.cached.end() ? it->second.value : "";
    }
    case CELL_EMPTY: return "";
    default: return c->text;
    }
}

// The quotes are added whether or not the name needs them, and an apostrophe inside is doubled:
// Bob's becomes 'Bob''s'.
std::string quoted_sheet(const std::string& name)
{
    std::string q;
    for (char c : name) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return "'" + q + "'";
}

// Rows count from 0 in the model and from 1 in a reference, so row 4 is written as "$5". The
// dollar signs make both parts absolute.
std::string absolute(int row, int column)
{
    return "$" + bkt_column_letters(column) + "$" + std::to_string(row + 1);
}

// A range of one cell is written as a single address, a larger one as its two corners joined by a
// colon.
std::string reference(const bkt_sheet& sheet, const bkt_range& r)
{
    std::string a = absolute(r.r1, r.c1);
    return quoted_sheet(sheet.name) + "!" + (r.r1 == r.r2 && r.c1 == r.c2 ? a : a + ":" + absolute(r.r2, r.c2));
}

// Lives only during one bkt_chart_xml call: apart from the text, its fields are references to the
// caller's objects. It is filled by position there, so the order of the fields must stay in step
// with that initializer.
struct writer {
    const bkt_model& model;
    const bkt_chart& chart;
    const bkt_sheet& sheet;
    const bkt_chart_kind& kind;
    const bkt_chart_options& o;
    std::string x;

    // Both ends of the range are included and the cells come row by row. The position in the list
    // becomes the point's idx, so names, categories and values of a series line up by this order.
    void cells_of(const bkt_range& r, std::vector<std::pair<int, int>>& out) const
    {
        for (int row = r.r1; row <= r.r2; ++row)
            for (int c = r.c1; c <= r.c2; ++c) out.emplace_back(row, c);
    }

    // A reference with its cached values: numbers ("numRef") or texts ("strRef").
    void data(const char* tag, const bkt_range& r, bool numbers)
    {
        std::vector<std::pair<int, int>> cells;
        cells_of(r, cells);
        x += std::string("<c:") + tag + (numbers ? "><c:numRef><c:f>" : "><c:strRef><c:f>") +
             bkt_xml_escape(reference(sheet, r), 1) + "</c:f>" + (numbers ? "<c:numCache><c:formatCode>General</c:formatCode>"
                                                                          : "<c:strCache>") +
             "<c:ptCount val=\"" + std::to_string(cells.size()) + "\"/>";
        // The count above covers the blank cells too, and a skipped point keeps its index free:
        // cells 5, blank, 7 give ptCount 3 with points 0 and 2. Renumbering them would shift
        // values against their categories.
        for (size_t i = 0; i < cells.size(); ++i) {
            const bkt_cell* c = cell_at(sheet, cells[i].first, cells[i].second);
            std::string v = shown(model, sheet, c, cells[i].first, cells[i].second);
            // Only number caches drop points; a text cache writes an empty string for a blank
            // cell.
            if (numbers && (!numeric(c) || v.empty())) {
                continue;  // a blank point
            }
            x += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + bkt_xml_escape(v, 1) + "</c:v></c:pt>";
        }
        x += std::string(numbers ? "</c:numCache></c:numRef>" : "</c:strCache></c:strRef>") + "</c:" + tag + ">";
    }

    // One text or blank cell is enough to make the whole category range a string reference, since
    // a number cache would lose that cell's label.
    bool categories_are_numbers(const bkt_chart_series& s) const
    {
        std::vector<std::pair<int, int>> cells;
        cells_of(s.categories, cells);
        for (auto [r, c] : cells) {
            if (!numeric(cell_at(sheet, r, c))) return false;
        }
        return true;
    }

    // Sizes are given in points and written in hundredths, so 9 becomes sz="900". Zero or less
    // yields no element, which leaves the font size to the application.
    std::string text_properties(int size) const
    {
        if (size <= 0) return "";
        return "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"" + std::to_string(size * 100) +
               "\"/></a:pPr><a:endParaRPr lang=\"ja-JP\"/></a:p></c:txPr>";
    }

    void labels()
    {
        if (o.data_label == 0) return;
        // Indexed by the data_label option, so that must lie between 0 and 4.
        static const char* const shows[] = {"", "showSerName", "showCatName", "showVal", "showPercent"};
        x += "<c:dLbls><c:showLegendKey val=\"0\"/>";
        // The flags follow the order the chart schema demands, not the order of the option's
        // values, hence the comparison by name. Option 3 sets showVal to 1 and the other three to
        // 0.
        for (const char* flag : {"showVal", "showCatName", "showSerName", "showPercent"}) {
            x += std::string("<c:") + flag + " val=\"" + (std::strcmp(flag, shows[o.data_label]) == 0 ? "1" : "0") + "\"/>";
        }
        x += "<c:showBubbleSize val=\"0\"/></c:dLbls>";
    }

    void trendline()
    {
        if (o.trendline == 0) return;
        // Indexed by the trendline option, 1 to 3; 0 has already returned.
        static const char* const types[] = {"", "linear", "log", "poly"};
        x += std::string("<c:trendline><c:trendlineType val=\"") + types[o.trendline] + "\"/>";
        // Only the polynomial type takes an order, and 2 makes it a quadratic curve.
        if (o.trendline == 3) x += "<c:order val=\"2\"/>";
        if (o.forward > 0) x += "<c:forward val=\"" + std::to_string(o.forward) + "\"/>";
        x += "<c:dispRSqr val=\"0\"/><c:dispEq val=\"0\"/></c:trendline>";
    }

    void series(const std::vector<bkt_chart_series>& all)
    {
        bool scatter = is(kind, "scatterChart");
        // Kinds drawn with lines or points; the marker and smoothing elements below depend on
        // this, each with its own exception.
        bool line_like = is(kind, "lineChart") || is(kind, "line3DChart") || is(kind, "stockChart") ||
                         is(kind, "radarChart") || scatter;
        for (size_t i = 0; i < all.size(); ++i) {
            const bkt_chart_series& s = all[i];
            // Both idx and order are the position in the list, so they are unique and start at 0.
            std::string n = std::to_string(i);
            x += "<c:ser><c:idx val=\"" + n + "\"/><c:order val=\"" + n + "\"/>";
            if (s.has_name) {
                x += "<c:tx>";
                // The name is a range of one cell, so that reference() writes a single address.
                bkt_range name{s.name_row, s.name_column, s.name_row, s.name_column};
                std::string text = shown(model, sheet, cell_at(sheet, s.name_row, s.name_column), s.name_row, s.name_column);
                x += "<c:strRef><c:f>" + bkt_xml_escape(reference(sheet, name), 1) +
                     "</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" + bkt_xml_escape(text, 1) +
                     "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
            }
            // The series lines of a stock chart are hidden, leaving the high-low lines that plot()
            // adds to show the prices. The width of 28575 EMU is 2.25 points at 12700 to the
            // point.
            if (is(kind, "stockChart")) {
                x += "<c:spPr><a:ln w=\"28575\"><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
            } else if (line_like && !is(kind, "line3DChart")) {
                // Scatter points get circles because the marker is what shows each pair; line and
                // radar charts go without symbols.
                x += "<c:marker><c:symbol val=\"" + std::string(scatter ? "circle" : "none") + "\"/></c:marker>";
            }
            // Keeps negative bars in the colour of their series.
            if (is(kind, "barChart") || is(kind, "bar3DChart")) x += "<c:invertIfNegative val=\"0\"/>";
            if (o.data_label != 0) labels();
            if (is(kind, "lineChart") || is(kind, "barChart")) trendline();
            // Scatter series take X and Y values in place of categories and values. The X values
            // may still be cached as text when one of their cells is not numeric.
            if (scatter) {
                if (s.has_categories) data("xVal", s.categories, categories_are_numbers(s));
                data("yVal", s.values, true);
            } else {
                if (s.has_categories) data("cat", s.categories, categories_are_numbers(s));
                data("val", s.values, true);
            }
            // Asks for straight segments between points. The schema has no such element in a radar
            // series, so that kind is excluded.
            if (line_like && !is(kind, "radarChart")) x += "<c:smooth val=\"0\"/>";
            if (is(kind, "bar3DChart")) x += std::string("<c:shape val=\"") + kind.shape + "\"/>";
            x += "</c:ser>";
        }
    }

    std::string font_size_of_axis(bool value_axis) const
    {
        return text_properties(value_axis ? o.y_axis_size : o.x_axis_size);
    }

    // The caller passes the two ids swapped to the other axis, so that each one's crossAx names
    // its partner.
    void category_axis(int id, int cross, const char* position, bool deleted)
    {
        x += "<c:catAx><c:axId val=\"" + std::to_string(id) + "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
             "<c:delete val=\"" + std::string(deleted ? "1" : "0") + "\"/><c:axPos val=\"" + position +
             "\"/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/>"
             "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>" + font_size_of_axis(false) +
             "<c:crossAx val=\"" + std::to_string(cross) + "\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/>"
             "<c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/></c:catAx>";
    }

    // Serves both axes of a scatter chart. With x_values set, the limits, the major unit and the
    // gridlines are left out, because those options belong to the Y axis, and the X axis font size
    // is used.
    void value_axis(int id, int cross, const char* position, bool x_values)
    {
        std::string scaling = "<c:orientation val=\"minMax\"/>";
        // The schema wants orientation, then max, then min, so the maximum is added first.
        if (!x_values && o.has_max) scaling += "<c:max val=\"" + number_text(o.max) + "\"/>";
        if (!x_values && o.has_min) scaling += "<c:min val=\"" + number_text(o.min) + "\"/>";
        x += "<c:valAx><c:axId val=\"" + std::to_string(id) + "\"/><c:scaling>" + scaling +
             "</c:scaling><c:delete val=\"0\"/><c:axPos val=\"" + position + "\"/>" +
             (x_values ? "" : "<c:majorGridlines/>") +
             "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/>"
             "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>" + font_size_of_axis(!x_values) +
             "<c:crossAx val=\"" + std::to_string(cross) + "\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"" +
             (is(kind, "scatterChart") ? "midCat" : "between") + "\"/>";
        // This element must follow crossBetween, which is why it is not written with the limits.
        if (!x_values && o.has_major) x += "<c:majorUnit val=\"" + number_text(o.major) + "\"/>";
        x += "</c:valAx>";
    }

    // Needed exactly when ax_ids() wrote the third id; plot() decides both with the same flag.
    void series_axis()
    {
        x += "<c:serAx><c:axId val=\"" + std::to_string(AXIS_SERIES) +
             "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
             "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"" +
             std::to_string(AXIS_VALUE) + "\"/><c:crosses val=\"autoZero\"/></c:serAx>";
    }

    static std::string number_text(double v)
    {
        char buf[40];
        // Fifteen significant digits print 0.1 as "0.1" and not with the noise of its binary form;
        // the longest result fits well within the buffer.
        std::snprintf(buf, sizeof buf, "%.15g", v);
        return buf;
    }

    void ax_ids(bool third)
    {
        x += "<c:axId val=\"" + std::to_string(AXIS_CATEGORY) + "\"/><c:axId val=\"" + std::to_string(AXIS_VALUE) + "\"/>";
        if (third) x += "<c:axId val=\"" + std::to_string(AXIS_SERIES) + "\"/>";
    }

    void plot(const std::vector<bkt_chart_series>& all)
    {
        // Indexed by the grouping option, 0 to 2.
        static const char* const groupings[] = {"standard", "stacked", "percentStacked"};
        // Only bar kinds carry a direction, so a non-null one marks them.
        bool bars = kind.direction != nullptr;
        bool pie = is(kind, "pieChart") || is(kind, "pie3DChart") || is(kind, "doughnutChart");
        bool surface = is(kind, "surface3DChart");
        // True 3D lines, surfaces and unstacked 3D areas have a series axis as well.
        bool three_axes = is(kind, "line3DChart") || surface || (is(kind, "area3DChart") && o.grouping == 0);
        x += std::string("<c:plotArea><c:layout/><c:") + kind.element + ">";
        if (bars) {
            // Side-by-side bars are called "clustered" in the format, where the other kinds write
            // "standard" for the same option value 0.
            x += std::string("<c:barDir val=\"") + kind.direction + "\"/><c:grouping val=\"" +
                 (o.grouping == 0 ? "clustered" : groupings[o.grouping]) + "\"/>";
        } else if (is(kind, "scatterChart")) {
            x += "<c:scatterStyle val=\"lineMarker\"/>";
        } else if (is(kind, "radarChart")) {
            x += "<c:radarStyle val=\"marker\"/>";
        } else if (surface) {
            x += "<c:wireframe val=\"0\"/>";
        } else if (!pie && !is(kind, "stockChart")) {
            x += std::string("<c:grouping val=\"") + groupings[o.grouping] + "\"/>";
        }
        // Stock and surface charts have no varyColors in the schema. Pies and doughnuts set it so
        // that the slices of one series get different colours.
        if (!is(kind, "stockChart") && !surface) {
            x += std::string("<c:varyColors val=\"") + (pie ? "1" : "0") + "\"/>";
        }
        series(all);
        // The labels are written for the whole plot as well as in each series.
        if (o.data_label != 0 && !surface) labels();
        if (is(kind, "stockChart")) x += "<c:hiLowLines/>";
        if (bars) {
            // A negative width means not set and becomes 150; 0 is kept and makes neighbouring
            // bars touch.
            x += "<c:gapWidth val=\"" + std::to_string(o.gap_width >= 0 ? o.gap_width : 150) + "\"/>";
            // Without full overlap the segments of a flat stacked bar would stand beside each
            // other instead of on top of each other.
            if (!kind.three_d && o.grouping != 0) x += "<c:overlap val=\"100\"/>";
            if (!kind.three_d && o.series_lines && o.grouping != 0) x += "<c:serLines/>";
            if (kind.three_d) x += std::string("<c:shape val=\"") + kind.shape + "\"/>";
        }
        if (is(kind, "pieChart") || is(kind, "doughnutChart")) x += "<c:firstSliceAng val=\"0\"/>";
        if (is(kind, "doughnutChart")) x += "<c:holeSize val=\"50\"/>";
        if (!pie) ax_ids(three_axes);
        x += std::string("</c:") + kind.element + ">";
        // Pies and doughnuts have no axes, so the plot area ends here, just as no axis ids were
        // written above.
        if (pie) {
            x += "</c:plotArea>";
            return;
        }
        // Both axes of a scatter chart hold values; the horizontal one takes over the category
        // axis id, so the ids from ax_ids() still match.
        if (is(kind, "scatterChart")) {
            value_axis(AXIS_CATEGORY, AXIS_VALUE, "b", true);
            value_axis(AXIS_VALUE, AXIS_CATEGORY, "l", false);
        } else {
            // Horizontal bars swap the sides: categories go to the left and values to the bottom.
            bool horizontal = bars && std::strcmp(kind.direction, "bar") == 0;
            category_axis(AXIS_CATEGORY, AXIS_VALUE, horizontal ? "l" : "b", false);
            value_axis(AXIS_VALUE, AXIS_CATEGORY, horizontal ? "b" : "l", false);
            if (three_axes) series_axis();
        }
        x += "</c:plotArea>";
    }

    void view3d()
    {
        if (!kind.three_d) return;
        bool surface = is(kind, "surface3DChart");
        // Contour charts look at the surface from above.
        int rot_x = o.rotate_x != -1000 ? o.rotate_x : surface ? 90 : 15;
        // The value -1000 marks an angle as not set, since 0 and small negative angles are real
        // choices. A 3D bar chart with neither angle given gets 15 and 20.
        int rot_y = o.rotate_y != -1000 ? o.rotate_y : surface ? 0 : 20;
        x += "<c:view3D><c:rotX val=\"" + std::to_string(rot_x) + "\"/><c:rotY val=\"" + std::to_string(rot_y) + "\"/>";
        if (o.depth > 0) x += "<c:depthPercent val=\"" + std::to_string(o.depth) + "\"/>";
        // Right-angle axes exclude perspective, so they are used only when no perspective is given
        // and the kind is neither a surface nor a 3D pie.
        x += std::string("<c:rAngAx val=\"") + (o.perspective >= 0 || surface || is(kind, "pie3DChart") ? "0" : "1") + "\"/>";
        if (o.perspective >= 0) x += "<c:perspective val=\"" + std::to_string(o.perspective) + "\"/>";
        else if (surface) x += "<c:perspective val=\"0\"/>";
        x += "</c:view3D>";
    }

    void title()
    {
        // Saying that the title is deleted keeps applications from showing the name of a single
        // series as an automatic title.
        if (o.title.empty()) {
            x += "<c:autoTitleDeleted val=\"1\"/>";
            return;
        }
        // Points become hundredths of a point: an unset size falls back to 14 and is written as
        // 1400.
        int size = (o.title_size > 0 ? o.title_size : 14) * 100;
        x += "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"" + std::to_string(size) +
             "\"/></a:pPr><a:r><a:rPr lang=\"ja-JP\" altLang=\"en-US\" sz=\"" + std::to_string(size) + "\"/><a:t>" +
             bkt_xml_escape(o.title, 2) + "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>"
             "<c:autoTitleDeleted val=\"0\"/>";
    }

    void legend()
    {
        if (!o.legend) return;
        x += "<c:legend><c:legendPos val=\"" + o.legend_position + "\"/><c:overlay val=\"0\"/>" +
             text_properties(o.legend_size) + "</c:legend>";
    }

    void background()
    {
        // The code -2 stands for a colour not set. A gradient needs both colours; with only one of
        // them the plain background colour is used if there is one, and otherwise nothing is
        // written.
        if (o.gradient1.code != -2 && o.gradient2.code != -2) {
            // The first two digits of the ARGB text are the alpha, which srgbClr does not take:
            // "FF336699" becomes "336699". The angle is in 60000ths of a degree, so 5400000 is 90
            // degrees and the first colour is at the top.
            x += "<c:spPr><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"" +
                 bkt_color_argb(o.gradient1).substr(2) + "\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"" +
                 bkt_color_argb(o.gradient2).substr(2) + "\"/></a:gs></a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/>"
                 "</a:gradFill></c:spPr>";
        } else if (o.back.code != -2) {
            x += "<c:spPr><a:solidFill><a:srgbClr val=\"" + bkt_color_argb(o.back).substr(2) + "\"/></a:solidFill></c:spPr>";
        }
    }
};

// Whether any cell of the range's first row (or column, `row` false) after its first
// cell holds text: then it names the series (or categories).
bool text_line(const bkt_sheet& sheet, const bkt_range& r, bool row)
{
    int end = row ? r.c2 : r.r2;
    for (int i = (row ? r.c1 : r.r1); i <= end; ++i) {
        // One text cell is enough, so a heading line that mixes words and years still counts.
        if (textual(row ? cell_at(sheet, r.r1, i) : cell_at(sheet, i, r.c1))) return true;
    }
    return false;
}

}  // namespace

std::vector<bkt_chart_series> bkt_chart_series_of(const bkt_model& model, const bkt_chart& chart)
{
    const bkt_sheet& sheet = model.sheets[chart.sheet];
    const bkt_range& r = chart.data;
    // The longer side holds the points, and a square range is read by columns. Five rows by three
    // columns compare 4 < 2, which is false, so each column becomes a series; the switched option
    // turns this round.
    bool by_rows = (r.r2 - r.r1) < (r.c2 - r.c1);
    if (chart.options.switched) by_rows = !by_rows;
    // Names stand in the first row (for series in columns) or column; categories in the other.
    bool names = by_rows ? (r.c2 > r.c1 && text_line(sheet, r, false)) : (r.r2 > r.r1 && text_line(sheet, r, true));
    // A range only one row or column wide keeps that line as values, even if it holds text, so
    // there is something left to plot.
    bool categories = by_rows ? (r.r2 > r.r1 && text_line(sheet, r, true)) : (r.c2 > r.c1 && text_line(sheet, r, false));
    if (chart.kind >= 0 && std::strcmp(bkt_chart_kind_of(chart.kind).element, "scatterChart") == 0) {
        // The first column (or row) holds the X values when there is more than one.
        categories = by_rows ? r.r2 > r.r1 : r.c2 > r.c1;
    }
    // With the heading lines known, the rest of the range is the data. For rows 0 to 4 and columns
    // 0 to 2 with names and categories, lines run from 1 to 2 and points from 1 to 4: two series
    // of four points.
    int first_line = (by_rows ? r.r1 : r.c1) + (categories ? 1 : 0);
    int last_line = by_rows ? r.r2 : r.c2;
    int first_point = (by_rows ? r.c1 : r.r1) + (names ? 1 : 0);
    int last_point = by_rows ? r.c2 : r.r2;
    std::vector<bkt_chart_series> out;
    if (first_point > last_point) return out;
    for (int line = first_line; line <= last_line; ++line) {
        bkt_chart_series s;
        s.has_name = names;
        // The name cell and the category range are filled in even when absent, so readers must
        // test has_name and has_categories first.
        s.name_row = by_rows ? line : r.r1;
        s.name_column = by_rows ? r.c1 : line;
        s.values = by_rows ? bkt_range{line, first_point, line, last_point} : bkt_range{first_point, line, last_point, line};
        s.has_categories = categories;
        int cat_line = by_rows ? r.r1 : r.c1;
        s.categories = by_rows ? bkt_range{cat_line, first_point, cat_line, last_point}
                               : bkt_range{first_point, cat_line, last_point, cat_line};
        out.push_back(s);
    }
    return out;
}

bkt_range bkt_chart_anchor(const bkt_chart& chart)
{
    if (chart.options.has_location) return chart.options.location;
    // One blank column is left between data and chart. Near the right edge the start is held back
    // so that column + 7 is still on the sheet, even if the chart then covers data.
    int column = std::min(chart.data.c2 + 2, BKT_MAX_COLUMNS - 8);
    // Both corners are included, so + 14 and + 7 make 15 rows and 8 columns. Data from row 0
    // ending in column 3 puts the chart in rows 0 to 14, columns 5 to 12; at the bottom of the
    // sheet the block gets shorter.
    return bkt_range{chart.data.r1, column, std::min(chart.data.r1 + 14, BKT_MAX_ROWS - 1), column + 7};
}

std::string bkt_chart_xml(const bkt_model& model, const bkt_chart& chart)
{
    const bkt_sheet& sheet = model.sheets[chart.sheet];
    writer w{model, chart, sheet, bkt_chart_kind_of(chart.kind), chart.options, BKT_XML_DECLARATION};
    w.x += "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<c:lang val=\"ja-JP\"/>";
    if (chart.options.style > 0) w.x += "<c:style val=\"" + std::to_string(chart.options.style) + "\"/>";
    w.x += "<c:chart>";
    // Title, 3D view, plot area and legend must come in this order inside c:chart, and each call
    // writes nothing or a complete piece.
    w.title();
    w.view3d();
    w.plot(bkt_chart_series_of(model, chart));
    w.legend();
    // Blanks are shown as gaps, which fits the points that data() leaves out of the number caches.
    w.x += "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart>";
    // Written after c:chart is closed, because here the fill belongs to the whole chart space.
    w.background();
    w.x += "<c:printSettings><c:headerFooter/><c:pageMargins b=\"0.75\" l=\"0.7\" r=\"0.7\" t=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/><c:pageSetup/></c:printSettings></c:chartSpace>";
    return w.x;
}
