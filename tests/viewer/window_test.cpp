// The window framework's checks, and the main window it builds: controls, settings in
// and out, Ctrl+X against the close box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <cstring>
#include <filesystem>

#include "apps/run_driver.h"
#include "tests/apps/run_program.h"
#include "viewer/main_window_tables.h"
#include "viewer/table_dialog.h"
#include "viewer_test_support.h"

namespace {

// Builds the framework's bare window, so the checks below exercise qln_create_window() without the
// main window's own class.
qln_window* plain_window(WindowSpec* form) { return new qln_window(form); }

}  // namespace

TEST(WindowFramework, RefusesValuesOutOfRangeInOrder)
{
    ensure_application();
    // Every case spoils a form that is otherwise complete. The one with both width and font_height
    // at 0 pins the order of the checks: the window size message must win, so the size is tested
    // before the font.
    struct {
        void (*spoil)(WindowSpec*);
        int rc;
        const char* message;
    } cases[] = {
        {[](WindowSpec* s) { s->icon = 0; }, -3, "ERROR: qln_create_window() リソースアイコン番号が不正です。"},
        {[](WindowSpec* s) { s->icon = 100000; }, -3, "ERROR: qln_create_window() リソースアイコン番号が不正です。"},
        {[](WindowSpec* s) { s->height = 10000; }, -3, "ERROR: qln_create_window() ウィンドウサイズが不正です。"},
        {[](WindowSpec* s) { s->width = 0; s->font_height = 0; }, -3,
         "ERROR: qln_create_window() ウィンドウサイズが不正です。"},
        {[](WindowSpec* s) { s->instance = nullptr; }, -3, "ERROR: qln_create_window() hInst変数が不正です。"},
        {[](WindowSpec* s) { s->font_height = 101; }, -3, "ERROR: qln_create_window() フォントサイズが不正です。"},
        {[](WindowSpec* s) { s->procedure = nullptr; }, -1, "ERROR: qln_create_window() RegisterClassEx関数エラー"},
        {[](WindowSpec* s) { std::strcpy(s->accelerator_name, "NONE"); }, -1,
         "ERROR: qln_create_window() LoadAccelerator関数エラー"},
    };
    for (const auto& c : cases) {
        auto form = std::make_unique<WindowSpec>();
        // The tables go in first, then instance and procedure, and the spoiling comes last; in
        // another order a later assignment could put back the field the case has just broken.
        main_window_tables(form.get());
        form->instance = QApplication::instance();
        form->procedure = plain_window;
        c.spoil(form.get());
        EXPECT_EQ(qln_create_window(form.get()), c.rc) << c.message;
        EXPECT_STREQ(form->message, c.message);
        // Released after a refusal too, since the form is given to the framework whether or not a
        // window came of it.
        qln_release_window(form.get());
    }
}

TEST(WindowFramework, TreeItemsNeedAParentLevel)
{
    ensure_application();
    auto form = std::make_unique<WindowSpec>();
    auto entry = [&](int i, int kind, int id, int level) {
        form->controls[i].kind = kind;
        form->controls[i].id = id;
        form->controls[i].width = 100;
        form->controls[i].height = 100;
        form->controls[i].level = level;
    };
    // A tree view, an item of level 0 directly in it, and an item of level 1 that goes under the
    // item before it: the smallest tree with a parent and a child.
    entry(0, CTL_TREE_VIEW, 1, 0);
    entry(1, CTL_TREE_ITEM, 2, 0);
    entry(2, CTL_TREE_ITEM, 3, 1);
    QWidget parent;
    EXPECT_EQ(qln_create_controls(form.get(), &parent), 0);

    form->controls[2].level = 2;  // no item of level 1 to go under
    modal_answers answers;
    bool shown = false;
    // Has to be queued before the call below. The failing call shows a modal window and does not
    // return until it is closed, so Escape must come from the event loop inside it.
    when([] { return QApplication::activeModalWidget() != nullptr; }, [&] {
        shown = true;
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(qln_create_controls(form.get(), &parent), RTN_NOTFOUND);
    EXPECT_TRUE(shown);
}

TEST(MainWindow, FixedCentredAndStartsFromTheDefaults)
{
    test_viewer v(run_driver);
    quillon_window* w = v.window();
    EXPECT_EQ(w->windowTitle(), "Quillon");
    EXPECT_EQ(w->minimumSize(), w->maximumSize());  // no resizing
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    QRect screen = QApplication::primaryScreen()->geometry();
    // The centre is worked out from a window of 615 by 310 with integer division: a screen of 800
    // by 600 gives (185 / 2, 290 / 2), that is (92, 145).
    EXPECT_EQ(w->pos(), QPoint((screen.width() - 615) / 2, (screen.height() - 310) / 2));

    auto checked = [&](int id) { return qobject_cast<QAbstractButton*>(v.control(id))->isChecked(); };
    auto item = [&](int id) { return qobject_cast<QComboBox*>(v.control(id))->currentText().toStdString(); };
    EXPECT_TRUE(checked(ID_CHOOSE_TABLE));
    EXPECT_TRUE(checked(ID_EXCEL));
    EXPECT_TRUE(checked(ID_THUMBNAIL));
    EXPECT_TRUE(checked(ID_HEADER_ROW));
    EXPECT_FALSE(checked(ID_TYPE_ROW));
    EXPECT_TRUE(checked(ID_OPEN_RESULT));
    EXPECT_FALSE(checked(ID_ALL_UNLIMITED));
    EXPECT_EQ(item(ID_THUMBNAIL_SIZE), "小");
    EXPECT_EQ(item(ID_ROW_LIMIT), "無制限(CSV)");
    EXPECT_EQ(item(ID_DATE_FORMAT), "YYYY/MM/DD");
    EXPECT_EQ(qobject_cast<QLineEdit*>(v.control(ID_HINT))->text().toStdString(),
              "ダンプファイル(～.dmp)をドラッグアンドドロップしてください。");
    EXPECT_EQ(v.control(ID_CANCEL)->geometry(), QRect(490, 210, 90, 26));
}

TEST(MainWindow, CtrlXWritesTheSettingsAndTheCloseBoxDoesNot)
{
    {
        // Changes six controls away from their defaults, so that the file written later shows
        // values that can only have come from the controls.
        test_viewer v(run_driver);
        v.set_check(ID_CSV, true);
        v.set_check(ID_ALL_TABLES, true);
        v.set_check(ID_TYPE_ROW, true);
        v.choose_item(ID_THUMBNAIL_SIZE, 1);
        v.choose_item(ID_ROW_LIMIT, 0);
        v.choose_item(ID_DATE_FORMAT, 1);
        v.window()->close();  // the close box
        EXPECT_FALSE(std::filesystem::exists(v.settings_file()));

        // Closing only hid the window, so the same one can be shown again with its choices intact.
        // It has to be active before the key is sent, or Ctrl+X might not reach its command.
        v.window()->show();
        QApplication::setActiveWindow(v.window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(v.window()));
        QTest::keyClick(v.window(), Qt::Key_X, Qt::ControlModifier);
        EXPECT_FALSE(v.window()->isVisible());
        // The exact bytes matter: CRLF line ends, quoted values, and keys in alphabetical order.
        // Item 1 of the thumbnail sizes is written as the word MEDIUM, item 1 of the date formats
        // as the number 1, and item 0 of the row limits as 10000.
        EXPECT_EQ(slurp(v.settings_file()),
                  "[Quillon]\r\nDATE_FORMAT=\"1\"\r\nDEBUG=\"FALSE\"\r\nIS_HEADER=\"TRUE\"\r\nIS_TYPE=\"TRUE\"\r\n"
                  "LAUNCH_EXCEL=\"TRUE\"\r\nLIMIT=\"10000\"\r\nOUTPUT=\"CSV\"\r\nTABLE=\"ALL\"\r\n"
                  "THUMBNAIL=\"TRUE\"\r\nTHUMBNAIL_SIZE=\"MEDIUM\"\r\n");
    }
    // The written file starts the next window as it was left, the row limit excepted.
    test_viewer again(run_driver, "[Quillon]\r\nOUTPUT=\"CSV\"\r\nTABLE=\"ALL\"\r\nLIMIT=\"10000\"\r\n");
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(again.control(ID_CSV))->isChecked());
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(again.control(ID_ALL_TABLES))->isChecked());
    // The file says 10000, which was item 0 when written, yet the new window stands at item 3: the
    // stored limit is not taken back.
    EXPECT_EQ(qobject_cast<QComboBox*>(again.control(ID_ROW_LIMIT))->currentIndex(), 3);
}

TEST(MainWindow, UnwritableSettingsFolderIsSaid)
{
    test_viewer v(run_driver);
    // The settings file lies under config/Quillon, so a plain file named config makes it
    // impossible to create that folder.
    write_file(v.folder() + "/config", "a file where the folder should be");
    modal_answers answers;
    // Ready at once, but still run from the event loop: the key press brings up an error box that
    // blocks, and run_until must already be going to answer it.
    when([] { return true; }, [&] { QTest::keyClick(v.window(), Qt::Key_X, Qt::ControlModifier); });
    v.run_until([&] { return !v.window()->isVisible(); }, &answers);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_NE(answers.boxes[0].find("ERROR: 設定ファイル("), std::string::npos);
    // The failed save is reported but does not keep the window open.
    EXPECT_FALSE(v.window()->isVisible());
}

TEST(MainWindow, DefinitionBookNeedsExcelOutput)
{
    // The default output is Excel, so the warning can only appear if this line is taken in,
    // although it has no section heading, no quotes and a bare line feed.
    test_viewer v(run_driver, "OUTPUT=CSV\n");
    modal_answers answers;
    when([] { return true; }, [&] { v.window()->findChild<QAction*>("command_202")->trigger(); });
    // A box can be recorded while it is still on the screen, so the wait also asks that no modal
    // window is left before the viewer is destroyed.
    v.run_until([&] { return !answers.boxes.empty() && QApplication::activeModalWidget() == nullptr; }, &answers);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0], "WARNING: テーブル定義表示は、出力形式がExcelの場合のみ使用できます。");
}
