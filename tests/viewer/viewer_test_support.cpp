/*
 * Runs the viewer's main window on Qt's offscreen platform with a temporary folder and settings
 * file of its own, and drives it with made-up input events. A drop goes from send_drop into the
 * window; run_until then turns the event loop until the session is idle, while a timer passes
 * modal windows to answer, which records their text in modal_answers and replies. Because drop
 * blocks until the run is over, anything meant to happen during a run has to be arranged with when
 * beforehand. The other helpers make dumps and read back what an export wrote.
 */
#include "viewer_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/apps/run_program.h"
#include "tools/fixture/fixture_file.h"
#include "viewer/main_window_tables.h"
#include "viewer/table_dialog.h"
#include "viewer/viewer_start.h"

namespace fs = std::filesystem;

void ensure_application()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "test_viewer";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() != nullptr) return;
    // Has to be set before the application is created, since the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// create_symlink throws if the name is taken, so a second link in the same folder needs another
// name.
std::string link_dump(const std::string& folder, const char* corpus_name, const std::string& as)
{
    std::string path = folder + "/" + as;
    fs::create_symlink(corpus_dump(corpus_name), path);
    return path;
}

// Writes a dump of one table, SCOTT.DEPT, with two rows; the flavour goes into the description's
// opening "dump" line. A failure is recorded, and the path is returned all the same.
std::string synthetic_dump(const std::string& folder, const std::string& as, const std::string& flavour)
{
    std::string path = folder + "/" + as;
    std::string error;
    EXPECT_EQ(fixture_write_dump(path,
                                 "dump " + flavour +
                                     "\ntable SCOTT.DEPT\ncolumn DEPTNO NUMBER(2)\ncolumn DNAME VARCHAR2(14)\n"
                                     "row 10 | ACCOUNTING\nrow 20 | RESEARCH\n",
                                 &error),
              0)
        << error;
    return path;
}

std::string make_folder() { return temp_folder(); }

std::string slurp(const std::string& path) { return read_file(path); }

std::string corpus_dump(const char* name) { return std::string(QL_CORPUS_DIR) + "/" + name; }

std::string book_cells(const std::string& book, int max_rows, int heading_rows)
{
    // Named after the book and placed beside it: /t/Quillon.xlsx gives /t/cells-Quillon.xlsx.txt.
    std::string out = fs::path(book).parent_path().string() + "/cells-" + fs::path(book).filename().string() + ".txt";
    std::string cmd = "/usr/bin/python3 '" + std::string(QL_SOURCE_DIR) + "/tests/viewer/book_cells.py' '" + book + "'";
    // A negative max_rows leaves out both numbers, so heading_rows then has no effect.
    if (max_rows >= 0) cmd += " " + std::to_string(max_rows) + " " + std::to_string(heading_rows);
    cmd += " > '" + out + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::string cells = read_file(out);
    fs::remove(out);
    // The script's error output went to the same file, so a failure comes back as text that says
    // why and will not match the expected cells.
    return rc == 0 ? cells : "book_cells.py failed: " + cells;
}

std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception. The sort
    // makes up for the unspecified order of directory entries.
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

test_viewer::test_viewer(driver_function drive, const std::string& settings_text) : folder_(make_folder())
{
    ensure_application();
    // With an empty text no settings file is written, and the session starts on the defaults.
    if (!settings_text.empty()) {
        fs::create_directories(folder_ + "/config/Quillon");
        write_file(settings_file(), settings_text);
    }
    // A constructor cannot use ASSERT, and without a session or window there is nothing to test,
    // so the process stops.
    if (session_start(&session_, drive, settings_file()) != RTN_OK) std::abort();
    if (open_main_window(&session_) != 0) std::abort();
    // Keys reach the window's shortcuts only once the window is active, and the platform
    // activates it from the event queue: a test that types at once would race it.
    if (!QTest::qWaitForWindowActive(window())) ADD_FAILURE() << "the main window never became active";
}

test_viewer::~test_viewer()
{
    // Ended before the folder is removed, so the session does not lose its files while it still
    // exists.
    session_end(&session_);
    fs::remove_all(folder_);
}

QWidget* test_viewer::control(int id) const { return qln_control(&session_.form, id); }

void test_viewer::set_check(int id, bool on)
{
    auto* b = qobject_cast<QAbstractButton*>(control(id));
    // A click toggles the button, so it is sent only when the state differs from the one wanted. A
    // real click also runs the window's handlers.
    if (b != nullptr && b->isChecked() != on) QTest::mouseClick(b, Qt::LeftButton);
}

void test_viewer::choose_item(int id, int item)
{
    if (auto* box = qobject_cast<QComboBox*>(control(id))) box->setCurrentIndex(item);
}

namespace {

void answer(QWidget* modal, modal_answers* answers)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Recorded before the click, which closes the box.
        answers->boxes.push_back(box->text().toStdString());
        QAbstractButton* button = box->button(QMessageBox::Ok);
        // Boxes without an OK button are questions, answered by answer_yes.
        if (button == nullptr) button = box->button(answers->answer_yes ? QMessageBox::Yes : QMessageBox::No);
        if (button != nullptr) button->click();
        return;
    }
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        if (answers->open_file.empty()) {
            files->reject();
            return;
        }
        files->selectFile(QString::fromStdString(answers->open_file));
        QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);  // a protected slot
        return;
    }
    if (auto* dialog = dynamic_cast<table_dialog*>(modal)) {
        // The counter is also the index of the handler to use, and it rises for dialogs without
        // one. With one handler, the second dialog has index 1, finds nothing and is cancelled
        // below.
        size_t i = answers->dialogs_seen++;
        bool picked = i < answers->dialogs.size() && answers->dialogs[i](dialog);
        // Escape is sent when there is no handler or it returned false, unless the handler has
        // closed the dialog itself.
        if (!picked && dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
    }
}

}  // namespace

bool test_viewer::run_until(const std::function<bool()>& done, modal_answers* answers, int timeout_ms)
{
    // Modal windows run their own event loops inside the window's calls, so they are
    // answered from a timer, which those loops serve too.
    QTimer poller;
    // Answering can run the event loop again and let the timer fire inside it; without this flag
    // the same window could be answered twice.
    bool answering = false;
    QObject::connect(&poller, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (answering || answers == nullptr || modal == nullptr || !modal->isVisible()) return;
        answering = true;
        answer(modal, answers);
        answering = false;
    });
    poller.start(10);
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the first pass, so one that already holds returns true
    // without handling any event.
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

void test_viewer::send_drop(const std::string& path)
{
    auto* mime = new QMimeData();
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QWidget* target = window();
    QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // The drag has to enter the window before the drop. sendEvent delivers at once, so events on
    // the stack will do, and the mime data, which they do not own, is deleted after both.
    QApplication::sendEvent(target, &enter);
    QDropEvent drop_event(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop_event);
    delete mime;
}

void test_viewer::drop(const std::string& path, modal_answers* answers)
{
    send_drop(path);
    // The run starts from the event queue and is over when the window is idle again.
    int passes = 0;
    // Right after the drop the session is not yet busy and would look finished. The count makes
    // the first three tests false, so three passes of the event loop go by before busy is looked
    // at.
    run_until([&] { return ++passes > 3 && !session_.busy && QApplication::activeModalWidget() == nullptr; },
              answers);
}

// Runs the action once, from the event loop, when ready first returns true. Whatever the two
// functions refer to must still exist by then.
void when(std::function<bool()> ready, std::function<void()> action)
{
    auto* timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [timer, ready, action] {
        if (!ready()) return;
        // Stopped before the action, which may open a modal window whose own loop would otherwise
        // fire this timer again. deleteLater is used because the timer is still emitting its
        // signal.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(10);
}

// Builds a handler for modal_answers that holds copies of both strings. It returns false when a
// control or the name is not found, and answer then cancels the dialog.
std::function<bool(table_dialog*)> pick(const std::string& name, const std::string& filter)
{
    return [name, filter](table_dialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>("control_401");
        auto* list = dialog->findChild<QTableWidget*>("control_1001");
        auto* ok = dialog->findChild<QPushButton*>("button_ok");
        if (edit == nullptr || list == nullptr || ok == nullptr) return false;
        // Typed before the rows are read, because the filter changes the list.
        if (!filter.empty()) QTest::keyClicks(edit, QString::fromStdString(filter));
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->item(row, 1)->text().toStdString() != name) continue;
            // A row outside the visible part cannot be clicked, so it is scrolled into view before
            // its rectangle is taken. The click goes to the viewport, which is what the rectangle
            // is relative to.
            list->scrollToItem(list->item(row, 1));
            QRect cell = list->visualItemRect(list->item(row, 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseClick(ok, Qt::LeftButton);
            return true;
        }
        return false;
    };
}

// Fontconfig keeps a few allocations of its configuration until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Makes 10,001 rows, one more than the limit of 10,000. The limit is chosen in the window because
// a LIMIT in the settings file is not taken up.
void drop_past_row_limit(test_viewer& v, modal_answers* answers)
{
    std::string description = "table SCOTT.T\ncolumn ID NUMBER\n";
    for (int i = 1; i <= 10001; ++i) description += "row " + std::to_string(i) + "\n";
    std::string dump = v.folder() + "/many.dmp";
    std::string error;
    ASSERT_EQ(fixture_write_dump(dump, description, &error), 0) << error;
    v.choose_item(ID_ROW_LIMIT, 0);  // 1万件
    v.drop(dump, answers);
}
