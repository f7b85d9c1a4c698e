#include "viewer/excel_output.h"

#include "viewer/viewer_text.h"
#include "writers/xlsx_writer.h"

namespace {

box_icon icon_of(xlsx_notice_kind kind)
{
    switch (kind) {
    case XLSX_NOTICE_WARNING:
        return BOX_WARNING;
    case XLSX_NOTICE_ERROR:
        return BOX_ERROR;
    default:
        return BOX_INFORMATION;
    }
}

// Called in the worker thread; the boxes wait for the run's end.
void collect(void* context, xlsx_notice_kind kind, const char* sjis_text)
{
    // The closing box is the viewer's own: it names the folder, or the book is opened.
    if (kind == XLSX_NOTICE_INFORMATION) return;
    auto* notices = static_cast<book_notices*>(context);
    std::lock_guard<std::mutex> hold(notices->lock);
    notices->items.emplace_back(icon_of(kind), run_message(sjis_text));
}

}  // namespace

int excel_drive(viewer_session& s, book_notices* notices, int* reader_rc)
{
    option* opt = s.opt;
    // The book is the viewer's: opened here with its notices, fed by the run driver (which
    // only reads into an open book), saved or dropped here.
    int rc = xlsx_run_begin(opt, nullptr, xlsx_notice_sink{collect, notices});
    if (rc != RTN_OK) {
        *reader_rc = rc;
        return rc;
    }
    *reader_rc = s.drive(opt, s.cat);
    // A stopped run keeps no book.
    return xlsx_run_end(opt, s.stop_requested.load() && *reader_rc == RTN_OK ? RTN_ERROR : *reader_rc);
}
