// Workbook output of the viewer's runs (tables, and the table-definition book): the one
// call an Excel run goes through.
#pragma once

#include "viewer/viewer_session.h"

// Runs the export into a workbook and shows its boxes. Returns 0, RTN_NOTFOUND or a
// failure code.
int excel_export(viewer_session& s);
