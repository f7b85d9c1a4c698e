#include "viewer/excel_output.h"

bool excel_available() { return false; }

int excel_drive(viewer_session&, book_notices*, int* reader_rc)
{
    *reader_rc = RTN_UNSUPPORTED;
    return RTN_UNSUPPORTED;
}
