// Dropped dumps exported to CSV by the real window, compared with what quilcli writes for
// the same tables; the selection dialog; runs that must not start or must not finish.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "apps/run_driver.h"
#include "core/native_path.h"
#include "core/run_progress.h"
#include "tests/apps/run_program.h"
#include "tests/support/corpus_available.h"
#include "tools/fixture/fixture_file.h"
#include "viewer/export_run.h"
#include "viewer/main_window_tables.h"
#include "viewer/run_progress.h"
#include "viewer/table_dialog.h"
#include "viewer_test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs quilcli in a folder of its own and hands back the bytes of the CSV, so the caller has
// nothing on disk to clear away. OUT_FILE goes in after the caller's arguments. A failed run is
// recorded with EXPECT, because ASSERT cannot be used in a function that returns a value; the
// caller still gets a string to compare.
std::string quilcli_csv(std::vector<std::string> args)
{
    std::string dir = make_folder();
    args.push_back("OUT_FILE=" + dir + "/out.csv");
    program_run r = run_program("quilcli", args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string bytes = slurp(dir + "/out.csv");
    fs::remove_all(dir);
    return bytes;
}

// Text of the box that ends a finished export. The path is the CSV file for one table and the
// output folder for TABLE=ALL.
std::string done_box(const std::string& path) { return "CSVファイル(" + path + ")を出力しました。"; }

// LAUNCH_EXCEL=FALSE matters: the default is TRUE, and then the finished file is opened and no
// closing box appears, so the checks against done_box would fail.
const std::string kCsv = "OUTPUT=CSV\r\nLAUNCH_EXCEL=FALSE\r\n";

}  // namespace

// Every choice runs in two fresh windows: with TABLE=FIRST, where quilcli gets no TABLE argument,
// and through the selection dialog, where quilcli is told the owner and the table.
TEST(ViewerExport, FirstTableAndChosenTableGiveQuilcliLines)
{
    QL_SKIP_WITHOUT_CORPUS(kClassic);
    QL_SKIP_WITHOUT_CORPUS(kPump);
    for (const table_choice& c : kTableChoices) {
        test_viewer first(run_driver, kCsv + "TABLE=FIRST\r\n");
        // The output lands beside the dropped dump, so the corpus file is linked into the window's
        // own folder rather than dropped from where it lies.
        std::string dump = link_dump(first.folder(), c.dump);
        modal_answers answers;
        first.drop(dump, &answers);
        std::string csv = first.folder() + "/Quillon.csv";
        EXPECT_EQ(answers.boxes, std::vector<std::string>{done_box(csv)});
        std::string expected = quilcli_csv({"FILE=" + corpus_dump(c.dump)});
        // Two empty strings would compare as equal, so the expected text is checked by itself
        // first.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(slurp(csv), expected) << c.dump;

        // Without a TABLE key the default SELECT holds, which brings up the dialog.
        test_viewer chosen(run_driver, kCsv);
        dump = link_dump(chosen.folder(), c.dump);
        modal_answers picks;
        picks.dialogs = {pick(c.table)};  // the second dialog is cancelled
        chosen.drop(dump, &picks);
        csv = chosen.folder() + "/Quillon.csv";
        // A cancelled dialog counts too: one pick and one cancel make 2, while the pick alone
        // leads to a box.
        EXPECT_EQ(picks.dialogs_seen, 2u);
        EXPECT_EQ(picks.boxes, std::vector<std::string>{done_box(csv)});
        EXPECT_EQ(slurp(csv), quilcli_csv({"FILE=" + corpus_dump(c.dump), std::string("TABLE=") + c.owner + "." + c.table}))
            << c.dump;
    }
}

TEST(ViewerExport, AllTablesGiveQuilcliTableFiles)
{
    QL_SKIP_WITHOUT_CORPUS(kClassic);
    QL_SKIP_WITHOUT_CORPUS(kPump);
    for (const char* name : {kClassic, kPump}) {
        test_viewer v(run_driver, kCsv + "TABLE=ALL\r\n");
        std::string dump = link_dump(v.folder(), name);
        modal_answers answers;
        v.drop(dump, &answers);
        // TABLE=ALL writes a folder named Quillon with a file per table, not Quillon.csv, and the
        // closing box names that folder.
        std::string folder = v.folder() + "/Quillon";
        EXPECT_EQ(answers.boxes, std::vector<std::string>{done_box(folder)});

        std::string expected = make_folder();
        program_run r = run_program("quilcli", {"FILE=" + corpus_dump(name), "ALL=Y", "OUT_FILE=" + expected});
        ASSERT_EQ(r.status, 0) << r.err;
        // files_in gives an empty list for a folder that does not exist, so without this check two
        // missing folders would pass as equal.
        ASSERT_FALSE(files_in(expected).empty());
        EXPECT_EQ(files_in(folder), files_in(expected)) << name;
        // A surplus file in the viewer's folder already fails the comparison of names above, so
        // walking the expected names is enough for the contents.
        for (const auto& f : files_in(expected)) EXPECT_EQ(slurp(folder + "/" + f), slurp(expected + "/" + f)) << f;
        fs::remove_all(expected);
    }
}

TEST(ViewerExport, DialogFiltersAndExportsTablesAndPartitions)
{
    test_viewer v(run_driver, kCsv);
    std::string dump = v.folder() + "/parts.dmp";
    std::string error;
    // EMPLOYER starts with EMP and XEM ends with EM, so the filter "em" tells a match at the start
    // of a name from a match anywhere, and picking EMP calls for an exact comparison.
    ASSERT_EQ(fixture_write_dump(dump,
                                 "table SCOTT.EMP\ncolumn ID NUMBER\nrow 1\n"
                                 "table SCOTT.EMPLOYER\ncolumn ID NUMBER\nrow 2\n"
                                 "table SCOTT.P\ncolumn ID NUMBER\npartition P1\nrow 11\nrow 12\npartition P2\nrow 13\n"
                                 "table SCOTT.XEM\ncolumn ID NUMBER\nrow 4\n",
                                 &error),
              0)
        << error;
    std::string csv = v.folder() + "/Quillon.csv";
    std::vector<std::string> all_rows;
    std::vector<std::string> filtered;
    std::string emp;
    modal_answers answers;
    // Column 1 holds the name. rowCount includes hidden rows, so a filter that merely hid rows
    // would not shorten this list.
    auto names = [](table_dialog* d) {
        std::vector<std::string> shown;
        auto* list = d->findChild<QTableWidget*>("control_1001");
        for (int r = 0; r < list->rowCount(); ++r) shown.push_back(list->item(r, 1)->text().toStdString());
        return shown;
    };
    // The third dialog finds no entry here and gets Escape, which ends the drop. The handlers run
    // inside v.drop, while the locals they capture by reference still exist.
    answers.dialogs = {
        [&](table_dialog* d) {
            all_rows = names(d);
            QTest::keyClicks(d->findChild<QLineEdit*>("control_401"), "em");
            filtered = names(d);
            auto* edit = d->findChild<QLineEdit*>("control_401");
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);  // an empty filter shows every row again
            EXPECT_EQ(names(d), all_rows);
            return pick("EMP", "EM")(d);
        },
        [&](table_dialog* d) {
            // Both exports write the same Quillon.csv, so EMP's bytes are taken now, before the
            // export of P2 replaces them.
            emp = slurp(csv);  // the dialog comes back after each export
            return pick("+P2")(d);
        },
    };
    v.drop(dump, &answers);
    EXPECT_EQ(all_rows, (std::vector<std::string>{"EMP", "EMPLOYER", "P", "+P1", "+P2", "XEM"}));
    EXPECT_EQ(filtered, (std::vector<std::string>{"EMP", "EMPLOYER"}));
    EXPECT_EQ(answers.dialogs_seen, 3u);
    EXPECT_EQ(answers.boxes, (std::vector<std::string>{done_box(csv), done_box(csv)}));
    EXPECT_EQ(emp, quilcli_csv({"FILE=" + dump, "TABLE=SCOTT.EMP"}));
    std::string p2 = quilcli_csv({"FILE=" + dump, "TABLE=P", "PARTITION=P2"});
    // Row 13 is in partition P2 and nowhere else in the dump, so finding it shows that the
    // expected text really holds that partition.
    EXPECT_NE(p2.find("13"), std::string::npos);
    EXPECT_EQ(slurp(csv), p2);
}

TEST(ViewerExport, PathsWithQuotesBlanksAndTheOpener)
{
    // LAUNCH_EXCEL is left out, so its default TRUE applies and the finished file is handed to the
    // opener.
    test_viewer v(run_driver, "OUTPUT=CSV\r\nTABLE=FIRST\r\n");
    std::string dir = v.folder() + "/a \"quoted\" = folder";
    fs::create_directories(dir);
    std::string dump = synthetic_dump(dir, "my \"dump\".dmp");
    std::string record = v.folder() + "/opened";
    // The script appends its first argument as one line. A path split at a blank would leave just
    // its first piece, and a second call would leave a second line.
    write_file(v.folder() + "/opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n");
    fs::permissions(v.folder() + "/opener", fs::perms::owner_all);
    setenv("QLV_OPENER", (v.folder() + "/opener").c_str(), 1);
    modal_answers answers;
    v.drop(dump, &answers);
    unsetenv("QLV_OPENER");
    EXPECT_TRUE(answers.boxes.empty());  // the opened file says it all
    // The opener is a process of its own and may still be at work when drop returns, hence the
    // wait of up to 10 seconds. With null answers no modal window is answered meanwhile.
    v.run_until([&] { return fs::exists(record); }, nullptr, 10000);
    EXPECT_EQ(slurp(record), dir + "/Quillon.csv\n");
    EXPECT_EQ(slurp(dir + "/Quillon.csv"), quilcli_csv({"FILE=" + dump}));
}

// One window takes all three drops, so a refusal has to leave it ready for the next. No TABLE key
// is set, so zero dialogs seen means the refusal comes before the table dialog.
TEST(ViewerExport, RefusedDumpsAndOutputsSayWhy)
{
    test_viewer v(run_driver, kCsv);
    std::string compressed = synthetic_dump(v.folder(), "c.dmp", "compressed");
    std::string missing = v.folder() + "/missing.dmp";
    write_file(v.folder() + "/text.dmp", std::string(4096, 'x'));
    struct {
        std::string path;
        std::string box;
    } cases[] = {
        {compressed, "ERROR: 圧縮ダンプファイルはサポートしていません。(" + compressed + ")"},
        {missing, "ERROR: ダンプファイルオープンエラー (\"" + missing + "\")"},
        {v.folder() + "/text.dmp", "ERROR: 処理対象のファイルではありません。(" + v.folder() + "/text.dmp)"},
    };
    for (const auto& c : cases) {
        modal_answers answers;
        v.drop(c.path, &answers);
        EXPECT_EQ(answers.boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(answers.dialogs_seen, 0u);
    }
}

TEST(ViewerExport, OutputsGoHomeWhenTheDumpFolderIsNotWritable)
{
    std::string home = make_folder();
    std::string saved = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    std::string tried;
    // The dump's folder does not exist, so the choice falls to HOME, which does.
    EXPECT_EQ(output_folder("/nonexistent/folder/d.dmp", &tried), home);
    setenv("HOME", "/nonexistent/home", 1);
    // Neither folder can be used now: the result is empty, and tried names the home folder for the
    // message.
    EXPECT_EQ(output_folder("/nonexistent/folder/d.dmp", &tried), "");
    EXPECT_EQ(tried, "/nonexistent/home");
    setenv("HOME", saved.c_str(), 1);
    fs::remove_all(home);
}

namespace {

// A reader that writes part of its output and then waits, reporting progress, until the
// test lets it finish or the viewer asks it to stop.
std::atomic<int> g_calls{0};
// Set by the driver and polled by a timer on the window's thread, hence atomic. It turns true
// after the partial line is flushed, so whoever waits for it finds the file in place.
std::atomic<bool> g_running{false};
// Tests that use it set it to false first, because an earlier test may have left it true and the
// driver would then end at once.
std::atomic<bool> g_release{false};

// If the file cannot be opened, g_running stays false and the actions waiting on it do not fire.
int waiting_driver(option* opt, catalogue*)
{
    ++g_calls;
    FILE* out = native_fopen(opt->out_file, "wb");
    if (out == nullptr) return RTN_OPEN;
    std::fputs("\"partial\"\r\n", out);
    std::fflush(out);
    g_running = true;
    int rc = RTN_OK;
    while (!g_release) {
        // Reports half the dump as read, which the bar shows as 50. A nonzero answer is the
        // viewer's request to stop and turns the result into RTN_ERROR.
        if (viewer_progress(opt, opt->out->dump_size / 2) != 0) {
            rc = RTN_ERROR;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fclose(out);
    g_running = false;
    return rc;
}

}  // namespace

TEST(ViewerExport, NothingStartsWhileARunIsBusy)
{
    g_calls = 0;
    g_release = false;
    test_viewer v(waiting_driver, kCsv + "TABLE=FIRST\r\n");
    std::string dump = synthetic_dump(v.folder());
    // Starts at the value the check below rejects, so the test fails if the mid-run action does
    // not run at all.
    bool cancel_enabled = true;
    int progress = 0;
    when([] { return g_running.load(); }, [&] {
        v.send_drop(dump);  // a second drop
        QTest::keyClick(v.window(), Qt::Key_X, Qt::ControlModifier);
        qobject_cast<QAbstractButton*>(v.control(ID_CANCEL))->click();
        v.window()->findChild<QAction*>("command_202")->trigger();
        cancel_enabled = v.control(ID_CANCEL)->isEnabled();
        // Gives the event loop time to handle what was just sent and to move the bar before its
        // value is read.
        QTest::qWait(50);
        progress = qobject_cast<QProgressBar*>(v.control(ID_PROGRESS))->value();
        // Comes last: once released, the run may end, and the attempts above would no longer meet
        // a busy window.
        g_release = true;
    });
    modal_answers answers;
    v.drop(dump, &answers);
    // A second run that had merely been queued would start in this pause and raise g_calls to 2.
    QTest::qWait(50);
    EXPECT_EQ(g_calls.load(), 1);
    EXPECT_FALSE(cancel_enabled);
    EXPECT_EQ(progress, 50);
    EXPECT_EQ(answers.boxes, std::vector<std::string>{done_box(v.folder() + "/Quillon.csv")});
    // Saving would write ten sorted, quoted keys, so finding the original bytes shows that the
    // file was not rewritten.
    EXPECT_EQ(slurp(v.settings_file()), kCsv + "TABLE=FIRST\r\n");  // Ctrl+X waited
    EXPECT_TRUE(v.window()->isVisible());
    EXPECT_EQ(qobject_cast<QProgressBar*>(v.control(ID_PROGRESS))->value(), 0);
}

// A reader that only publishes how far it has read, as the real ones do per buffer.
int publishing_driver(option* opt, catalogue*)
{
    // Publishes the offset without calling viewer_progress, so the bar can reach 50 only if the
    // window picks the value up by itself.
    progress_dump_read(opt->out->dump_size / 2);
    g_running = true;
    // Bounded, so that a bar that never moves fails the test instead of hanging it.
    for (int i = 0; i < 4000 && !g_release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    g_running = false;
    return RTN_OK;
}

TEST(ViewerExport, ProgressBarFollowsTheOffsetTheReadersPublish)
{
    g_release = false;
    test_viewer v(publishing_driver, kCsv + "TABLE=FIRST\r\n");
    auto* bar = qobject_cast<QProgressBar*>(v.control(ID_PROGRESS));
    // Releases the driver only when the bar shows 50. Otherwise g_release stays false, the driver
    // gives up after 4000 waits of 5 ms, about 20 seconds, and the check below fails.
    when([bar] { return g_running.load() && bar->value() == 50; }, [] { g_release = true; });
    modal_answers answers;
    v.drop(synthetic_dump(v.folder()), &answers);
    EXPECT_TRUE(g_release.load());  // the bar showed half
    EXPECT_EQ(answers.boxes, std::vector<std::string>{done_box(v.folder() + "/Quillon.csv")});
    EXPECT_EQ(bar->value(), 0);
}

TEST(ViewerExport, ClosingMidRunStopsAndRemovesThePartialFile)
{
    g_calls = 0;
    g_release = false;
    test_viewer v(waiting_driver, kCsv + "TABLE=FIRST\r\n");
    std::string dump = synthetic_dump(v.folder());
    std::string csv = v.folder() + "/Quillon.csv";
    bool partial_seen = false;
    when([] { return g_running.load(); }, [&] {
        partial_seen = fs::exists(csv);
        // g_release stays false in this test, so the driver can leave its loop only through the
        // stop request that follows the answered question.
        v.window()->close();
    });
    modal_answers answers;  // yes, stop
    v.drop(dump, &answers);
    // The file was there during the run, so its absence afterwards means it was removed, not that
    // it was never written.
    EXPECT_TRUE(partial_seen);
    EXPECT_FALSE(fs::exists(csv));
    // ASSERT, because the next lines index both entries.
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0], "処理中です。処理を中止して終了しますか？");
    EXPECT_EQ(answers.boxes[1], "処理を中止しました。出力途中のファイル(" + csv + ")を削除しました。");
    EXPECT_FALSE(v.window()->isVisible());
}

TEST(ViewerExport, RowLimitWarnsAndKeepsTheRowsUpToIt)
{
    test_viewer v(run_driver, kCsv + "TABLE=FIRST\r\n");
    modal_answers answers;
    drop_past_row_limit(v, &answers);
    std::string csv = v.folder() + "/Quillon.csv";
    EXPECT_EQ(answers.boxes, (std::vector<std::string>{"WARNING: 最大出力件数(10000)に達しました。", done_box(csv)}));
    std::string lines = slurp(csv);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 10001);  // the column names and 10,000 rows
    // The dump holds 10,001 rows, one more than the limit: row 10000 must be the last one kept and
    // row 10001 must be missing.
    EXPECT_NE(lines.find("\"10000\"\r\n"), std::string::npos);
    EXPECT_EQ(lines.find("\"10001\""), std::string::npos);
}
