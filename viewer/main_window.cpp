/*
 * Puts the viewer's form on screen, turns menu choices and dropped files into runs, and decides
 * when the window may close. A run waits in an event loop of its own, so clicks, drops and close
 * requests still arrive during it; session_->busy is what the handlers test to turn them away. A
 * close during a run only sets flags in the session: the reader sees the stop between rows, and
 * drop() closes the window once the run has returned.
 */
#include "viewer/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>
#include <QTimer>

#include "viewer/control_settings.h"
#include "viewer/drop_sequence.h"
#include "viewer/main_window_tables.h"
#include "viewer/message_boxes.h"
#include "viewer/viewer_settings.h"
#include "viewer/viewer_text.h"

#ifndef QL_RELEASE
// Stands only when the build has not defined QL_RELEASE; the about box shows it.
#define QL_RELEASE "4.8.0.0"
#endif

quillon_window::quillon_window(WindowSpec* form, viewer_session* session) : qln_window(form), session_(session) {}

int quillon_window::created()
{
    setAcceptDrops(true);
    // The radios and check boxes are sized for indicators of the font's height.
    setStyleSheet("QRadioButton, QCheckBox { spacing: 3px; } "
                  "QRadioButton::indicator, QCheckBox::indicator { width: 11px; height: 11px; }");
    // The controls must exist before the lists are filled and the settings put into them, so a
    // failure here ends the set-up with the framework's code.
    int rc = qln_create_controls(form(), client());
    if (rc != 0) return rc;
    if (auto* bar = qobject_cast<QProgressBar*>(qln_control(form(), ID_PROGRESS))) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    fill_lists(form());
    settings_to_controls(session_->opt, form());
    session_->busy = false;
    return 0;
}

void quillon_window::paint_client(QPainter* painter)
{
    painter->setFont(*form()->font);
    painter->setBackgroundMode(Qt::TransparentMode);
    auto label = [painter](int x, int y, const char* text) {
        painter->drawText(QRect(x, y, 200, 20), Qt::AlignLeft | Qt::AlignTop, ui_text(text));
    };
    label(150, 138, "サムネイル画像サイズ");
    label(385, 168, "出力件数制限");
    label(150, 168, "DATE型");
}

// The title bar's close button stays live, which is why closeEvent has to deal with a running
// session itself.
void quillon_window::set_busy(bool busy)
{
    session_->busy = busy;
    for (QMenuBar* bar : findChildren<QMenuBar*>()) bar->setEnabled(!busy);
    for (QShortcut* s : findChildren<QShortcut*>()) s->setEnabled(!busy);
    if (QWidget* cancel = qln_control(form(), ID_CANCEL)) cancel->setEnabled(!busy);
}

void quillon_window::leave_saving_settings()
{
    controls_to_settings(form(), session_->opt);
    // A failed write is reported but does not keep the window open.
    if (settings_write(session_->opt, session_->settings_file) != RTN_OK) {
        show_box(this, BOX_ERROR,
                 ui_text("ERROR: 設定ファイル(%1)を書き込めません。").arg(path_text(session_->settings_file)));
    }
    close();
}

void quillon_window::command(int id)
{
    // A run in progress keeps the window: its commands wait for the run's end.
    if (session_->busy) return;
    switch (id) {
    case CMD_EXIT:
        leave_saving_settings();
        break;
    case CMD_DEFINITIONS:
        table_definitions(*session_);
        break;
    case CMD_ABOUT:
        show_box(this, BOX_INFORMATION,
                 ui_text("Quillon\nRelease %1\n\nOracleダンプファイルビューア").arg(QString(QL_RELEASE)));
        break;
    case ID_CANCEL:
        // Closes without storing the controls' state, unlike CMD_EXIT.
        close();
        break;
    default:
        break;
    }
}

void quillon_window::drop(const QString& path)
{
    if (session_->busy) return;
    drop_file(*session_, QFile::encodeName(path).toStdString());
    // Makes good the close that closeEvent turned down during the run; it is accepted only if busy
    // is false again by now.
    if (session_->close_when_stopped) close();
}

void quillon_window::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL is let in here; dropEvent later looks for a local file among them.
    if (!session_->busy && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void quillon_window::dropEvent(QDropEvent* event)
{
    if (session_->busy) return;
    QString path;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            path = url.toLocalFile();
            break;  // the first dropped file only
        }
    }
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // The drop returns to the desktop first; the run starts from the event queue.
    QTimer::singleShot(0, this, [this, path] { drop(path); });
}

void quillon_window::closeEvent(QCloseEvent* event)
{
    if (!session_->busy) {
        event->accept();
        return;
    }
    event->ignore();
    // The user has already agreed to stop, so a further close is ignored without asking again.
    if (session_->close_when_stopped) return;
    if (ask_box(this, ui_text("処理中です。処理を中止して終了しますか？"))) {
        session_->close_when_stopped = true;
        session_->stop_requested = true;
    }
}

qln_window* quillon_window_procedure(WindowSpec* form) { return new quillon_window(form, static_cast<viewer_session*>(form->owner)); }

int open_main_window(viewer_session* session)
{
    // This zeroes the whole form, so the procedure, owner and instance have to be set after it;
    // quillon_window_procedure takes its session from owner.
    main_window_tables(&session->form);
    session->form.procedure = quillon_window_procedure;
    session->form.owner = session;
    session->form.instance = QCoreApplication::instance();
    int rc = qln_create_window(&session->form);
    if (rc != 0) qln_release_window(&session->form);
    return rc;
}
