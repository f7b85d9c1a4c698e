/*
 * Runs the viewer from process start to exit status: it prepares the session's records, opens the
 * main window, queues a dump named on the command line, runs the event loop and releases
 * everything. QApplication is created before session_start, which may have to show a box. Once
 * session_start succeeds, each way out of viewer_main passes through session_end.
 */
#include "viewer/viewer_start.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "core/trace_lines.h"
#include "viewer/main_window.h"
#include "viewer/message_boxes.h"
#include "viewer/viewer_settings.h"
#include "viewer/viewer_text.h"

int session_start(viewer_session* s, driver_function drive, const std::string& settings_file)
{
    s->opt = new option{};
    s->cat = new catalogue{};
    bool opt_ready = option_setup(s->opt) == RTN_OK;
    // The catalogue is set up only after the options succeeded, so on failure at most the options
    // need a teardown.
    bool cat_ready = opt_ready && catalogue_setup(s->cat) == RTN_OK;
    if (!cat_ready) {
        if (opt_ready) option_teardown(s->opt);
        delete s->opt;
        delete s->cat;
        s->opt = nullptr;
        s->cat = nullptr;
        show_box(nullptr, BOX_ERROR, ui_text("ERROR: メモリ不足です。処理を中断します。"));
        return RTN_NOMEMORY;
    }
    s->drive = drive;
    s->settings_file = settings_file;
    settings_read(s->opt, settings_file);
    return RTN_OK;
}

void session_end(viewer_session* s)
{
    // The window is released first, while the records it was opened over still exist.
    qln_release_window(&s->form);
    if (s->cat != nullptr) catalogue_teardown(s->cat);
    if (s->opt != nullptr) option_teardown(s->opt);
    delete s->cat;
    delete s->opt;
    s->cat = nullptr;
    s->opt = nullptr;
}

int viewer_main(int argc, char** argv, driver_function drive)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillon");
    QGuiApplication::setDesktopFileName("quillon");
    trace_enable(stdout);  // a desktop keeps it in its session log; a terminal shows it
    viewer_session session;
    // No session_end here: a failed start has already freed both records.
    if (session_start(&session, drive, settings_path()) != RTN_OK) return -1;
    if (open_main_window(&session) != 0) {
        show_box(nullptr, BOX_ERROR, ui_text(session.form.message));
        session_end(&session);
        return 0;
    }
    if (argc > 1) {
        QString path = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
        auto* window = static_cast<quillon_window*>(session.form.window);
        // A zero timer fires once the event loop runs, so the drop does not start before exec().
        // With the window as context, the call is dropped if the window is gone by then.
        QTimer::singleShot(0, window, [window, path] { window->drop(path); });
    }
    int rc = QApplication::exec();
    session_end(&session);
    return rc;
}
