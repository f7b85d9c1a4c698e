#include "viewer/excel_output.h"

#include "viewer/message_boxes.h"
#include "viewer/viewer_text.h"

int excel_export(viewer_session& s)
{
    // The workbook writer of table rows is still to come; until then the run says so
    // rather than write an empty or partial book.
    show_box(s.spec.window, BOX_WARNING,
             ui_text("WARNING: Excelブックの出力はまだ使用できません。出力ファイル形式にCSVを選んでください。"));
    return RTN_UNSUPPORTED;
}
