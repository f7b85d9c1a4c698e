// Workbook output of the viewer's runs (tables, and the table-definition book): the
// writer's run around the reader, and what it has to say afterwards.
#pragma once

#include <QString>

#include <mutex>
#include <vector>

#include "viewer/message_boxes.h"
#include "viewer/viewer_session.h"

// What the writer says during a run (it runs in the worker thread): kept in order and
// shown in boxes once the run is over.
struct book_notices {
    std::mutex lock;
    std::vector<std::pair<box_icon, QString>> items;
};

// In the worker thread: opens the book at opt->out_file, runs the reader into it and
// saves it unless the run failed or was stopped. Returns the run's result; the reader's
// own result goes to *reader_rc (RTN_MAXROWS when a row limit stopped the rows).
int excel_drive(viewer_session& s, book_notices* notices, int* reader_rc);
