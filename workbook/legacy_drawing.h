// Comments and form controls: the comments part, the VML drawing that shows both, and
// the control properties parts.
#pragma once

#include "workbook/book_model.h"

#include <string>

// xl/comments%d.xml of a sheet with comments.
std::string bkt_comments_xml(const XLS_BOOK* book, const bkt_sheet& sheet);

// xl/drawings/vmlDrawing%d.vml of a sheet with comments or controls; `number` is the
// sheet's drawing number, which keeps the shape ids of sheets apart.
std::string bkt_vml_xml(const bkt_sheet& sheet, int number);

// xl/ctrlProps/ctrlProp%d.xml of a control.
std::string bkt_control_xml(const bkt_sheet& sheet, const bkt_control& control);

// The shape id a control has in the VML drawing of sheet drawing `number`.
int bkt_control_shape_id(const bkt_sheet& sheet, size_t control, int number);
