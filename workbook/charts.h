// Charts: the kinds, the options of the property language, the series a range yields and
// the chart part written for each chart.
#pragma once

#include "workbook/book_model.h"

#include <string>
#include <vector>

struct bkt_chart_kind {
    const char* english;
    const char* japanese;
    const char* element;     // the plot element, such as "barChart"
    const char* direction;   // bars: "col" or "bar"; nullptr for other kinds
    const char* shape;       // 3D bars: "box", "cylinder", "cone" or "pyramid"
    bool three_d;
};
const bkt_chart_kind& bkt_chart_kind_of(int kind);

// One series: its name (a cell or none), its values and its categories (or X values).
struct bkt_chart_series {
    bool has_name = false;
    int name_row = 0, name_column = 0;
    bkt_range values;
    bool has_categories = false;
    bkt_range categories;
};

// The series of a chart from the cells its range holds now: each row or each column a
// series, a first row or column of text their names and categories.
std::vector<bkt_chart_series> bkt_chart_series_of(const bkt_model& model, const bkt_chart& chart);

// xl/charts/chart%d.xml of a chart.
std::string bkt_chart_xml(const bkt_model& model, const bkt_chart& chart);

// Where a chart is drawn: its LOCATION, or a block of 8 columns and 15 rows to the right
// of its range.
bkt_range bkt_chart_anchor(const bkt_chart& chart);
