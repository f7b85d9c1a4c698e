// Shapes and the two-cell anchors of charts and shapes in a sheet's drawing part.
#pragma once

#include "workbook/book_model.h"

#include <string>

// A chart's graphic frame anchored over a range; `id` is its shape id and `rid` the
// drawing part's relationship to the chart part.
std::string bkt_chart_anchor_xml(const bkt_range& at, int id, int rid);

// A shape anchored over its range.
std::string bkt_shape_anchor_xml(const bkt_shape& shape, int id);
