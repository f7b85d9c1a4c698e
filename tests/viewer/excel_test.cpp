// Dropped dumps exported to workbooks by the real window, cell for cell against the
// books quilcli writes for the same tables; the table-definition book; the row limit;
// a stopped run's book and a reader stopped in the middle of a dump.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "apps/run_driver.h"
#include "tests/apps/run_program.h"
#include "tools/fixture/fixture_file.h"
#include "rows/row_hooks.h"
#include "tests/support/corpus_available.h"
#include "viewer/main_window_tables.h"
#include "viewer/run_progress.h"
#include "viewer_test_support.h"

namespace fs = std::filesystem;

namespace {

// The cells of the book quilcli writes with these arguments.
std::string quilcli_cells(std::vector<std::string> args, int max_rows = -1, int heading_rows = 0)
{
    // The arguments are a copy, so the format and a folder of its own can be added here. The cells
    // are read before that folder is removed.
    std::string dir = make_folder();
    args.push_back("OUT_FORMAT=XLSX");
    args.push_back("OUT_FILE=" + dir + "/out.xlsx");
    program_run r = run_program("quilcli", args);
    // EXPECT and not ASSERT, since the function has to return a string; a failed run shows up here
    // with the program's error text.
    EXPECT_EQ(r.status, 0) << r.err;
    std::string cells = book_cells(dir + "/out.xlsx", max_rows, heading_rows);
    fs::remove_all(dir);
    return cells;
}

std::string done_box(const std::string& path) { return "Excelブック(" + path + ")を出力しました。"; }

// Ends with a line break, so that tests can append further settings such as TABLE=FIRST directly.
const std::string kExcel = "OUTPUT=EXCEL\r\nLAUNCH_EXCEL=FALSE\r\nTHUMBNAIL=FALSE\r\n";

}  // namespace

TEST(ViewerExcel, EachTableChoiceGivesQuilcliCells)
{
    QL_SKIP_WITHOUT_CORPUS(kClassic);
    QL_SKIP_WITHOUT_CORPUS(kPump);
    for (const table_choice& c : kTableChoices) {
        std::string file = corpus_dump(c.dump);
        // The first table, with the type row.
        test_viewer first(run_driver, kExcel + "TABLE=FIRST\r\nIS_TYPE=TRUE\r\n");
        modal_answers answers;
        first.drop(link_dump(first.folder(), c.dump), &answers);
        std::string book = first.folder() + "/Quillon.xlsx";
        // Comparing the whole list also proves that no other box came up, such as a warning.
        EXPECT_EQ(answers.boxes, std::vector<std::string>{done_box(book)});
        std::string expected = quilcli_cells({"FILE=" + file, "TYPE_ROW=Y"});
        // Two empty books would compare equal, so at least one line must begin with a text cell.
        EXPECT_NE(expected.find("\n'"), std::string::npos) << expected;  // a sheet with cells
        EXPECT_EQ(book_cells(book), expected) << c.dump;

        // A table chosen in the dialog: its own book, named after it.
        test_viewer chosen(run_driver, kExcel);
        modal_answers picks;
        picks.dialogs = {pick(c.table)};
        chosen.drop(link_dump(chosen.folder(), c.dump), &picks);
        book = chosen.folder() + "/" + c.table + ".xlsx";
        EXPECT_EQ(picks.boxes, std::vector<std::string>{done_box(book)});
        // The dialog picks by table name, while quilcli is given owner and table, and both must
        // lead to the same cells.
        EXPECT_EQ(book_cells(book), quilcli_cells({"FILE=" + file, std::string("TABLE=") + c.owner + "." + c.table}))
            << c.dump;

        // Every table, a sheet each, 100 rows each.
        test_viewer all(run_driver, kExcel + "TABLE=ALL\r\n");
        modal_answers every;
        all.drop(link_dump(all.folder(), c.dump), &every);
        book = all.folder() + "/Quillon.xlsx";
        EXPECT_EQ(every.boxes, std::vector<std::string>{done_box(book)});
        // quilcli's book is read up to 100 rows with one heading row, to match the viewer's limit
        // for each sheet.
        EXPECT_EQ(book_cells(book), quilcli_cells({"FILE=" + file, "ALL=Y"}, 100, 1)) << c.dump;
    }
}

TEST(ViewerExcel, DefinitionBookListsEveryTableWithItsColumns)
{
    test_viewer v(run_driver, kExcel);
    std::string dump = v.folder() + "/defs.dmp";
    std::string error;
    ASSERT_EQ(fixture_write_dump(dump,
                                 "table SCOTT.EMP\ncolumn ID NUMBER\ncolumn NAME VARCHAR2(20)\nrow 1 | A\n"
                                 "table SCOTT.DEPT\ncolumn NO NUMBER\n",
                                 &error),
              0)
        << error;
    modal_answers answers;
    answers.open_file = dump;
    // The condition holds at once, so the menu action is ready to fire when run_until starts
    // waiting.
    when([] { return true; }, [&] { v.window()->findChild<QAction*>("command_202")->trigger(); });
    // A recorded box is not enough to go on: the session must also be idle and no dialog open
    // before the book is read.
    v.run_until([&] { return !answers.boxes.empty() && !v.session().busy && QApplication::activeModalWidget() == nullptr; },
                &answers);
    std::string book = v.folder() + "/Quillon.xlsx";
    EXPECT_EQ(answers.boxes, std::vector<std::string>{done_box(book)});
    std::string cells = book_cells(book);
    // Drops the first line, the sheet's name, and compares the rest exactly. DEPT has no rows and
    // is still listed.
    EXPECT_EQ(cells.substr(cells.find('\n') + 1),
              "'ユーザ名'\t'テーブル名'\n'SCOTT'\t'EMP'\n\n'カラム名'\t'データ型'\n'ID'\t'NUMBER'\n'NAME'\t'VARCHAR2(20)'\n"
              "'ユーザ名'\t'テーブル名'\n'SCOTT'\t'DEPT'\n\n'カラム名'\t'データ型'\n'NO'\t'NUMBER'\n")
        << cells;
}

TEST(ViewerExcel, DefinitionBookLeavesOutTheExportJobsMasterTable)
{
    const char* file = "ShreyanshPrasa-Ride__EXPDAT.DMP";
    QL_SKIP_WITHOUT_CORPUS(file);
    test_viewer v(run_driver, kExcel);
    modal_answers answers;
    answers.open_file = link_dump(v.folder(), file);
    when([] { return true; }, [&] { v.window()->findChild<QAction*>("command_202")->trigger(); });
    v.run_until([&] { return !answers.boxes.empty() && !v.session().busy && QApplication::activeModalWidget() == nullptr; },
                &answers);
    std::string cells = book_cells(v.folder() + "/Quillon.xlsx");
    // The tables that must be there are checked first, because an empty book would also contain no
    // SYS_EXPORT.
    EXPECT_NE(cells.find("'SKY'\t'CUSTOMER'\n"), std::string::npos) << cells;
    EXPECT_NE(cells.find("'SKY'\t'DETAIL'\n"), std::string::npos) << cells;
    EXPECT_EQ(cells.find("SYS_EXPORT"), std::string::npos) << cells;
}

TEST(ViewerExcel, RowLimitWarnsAndTheBookKeepsTheRowsUpToIt)
{
    test_viewer v(run_driver, kExcel + "TABLE=FIRST\r\n");
    modal_answers answers;
    drop_past_row_limit(v, &answers);
    std::string book = v.folder() + "/Quillon.xlsx";
    // The order counts: the warning comes before the message that the book was written.
    EXPECT_EQ(answers.boxes, (std::vector<std::string>{"WARNING: 最大出力件数(10000)に達しました。", done_box(book)}));
    std::string cells = book_cells(book);
    // The sheet's name, the column names and 10,000 rows.
    EXPECT_EQ(std::count(cells.begin(), cells.end(), '\n'), 10002);
    // The line breaks on both sides make this match a whole row and not digits inside a longer
    // number.
    EXPECT_NE(cells.find("\n10000\n"), std::string::npos);
    EXPECT_EQ(cells.find("\n10001\n"), std::string::npos);
}

namespace {

// Set by the driver and polled by the test's condition while the driver is still looping, hence
// atomic.
std::atomic<bool> g_running{false};

// A reader that reports progress until the viewer asks it to stop.
int stopped_driver(option* opt, catalogue*)
{
    g_running = true;
    int rc = RTN_OK;
    while (viewer_progress(opt, opt->out->dump_size / 2) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rc = RTN_ERROR;
    g_running = false;
    return rc;
}

}  // namespace

TEST(ViewerExcel, ClosingMidRunSavesNoBookAndKeepsAnEarlierOne)
{
    test_viewer v(stopped_driver, kExcel + "TABLE=FIRST\r\n");
    std::string book = v.folder() + "/Quillon.xlsx";
    // Stands where the run would save its book, so overwriting or deleting it would show in the
    // last comparison.
    write_file(book, "an earlier run's book");
    std::string dump = synthetic_dump(v.folder());
    // Set up before the drop, because g_running becomes true during the drop.
    when([] { return g_running.load(); }, [&] { v.window()->close(); });
    modal_answers answers;  // yes, stop
    v.drop(dump, &answers);
    // The first box asks whether to stop, the second reports the result. ASSERT guards the index
    // below.
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1], "処理を中止しました。Excelブック(" + book + ")は保存していません。");
    EXPECT_EQ(slurp(book), "an earlier run's book");
    EXPECT_FALSE(v.window()->isVisible());
}

namespace {

std::atomic<bool> g_held{false};
// -1 means no stop was answered; otherwise the bytes read at the first report that was told to
// stop.
std::atomic<int64_t> g_stopped_at{-1};
// Set by holding_driver before the reader starts, since held_report has no other way to the
// window's hook: its own self is null.
progress_hook* g_window_hook = nullptr;
int g_driver_rc = RTN_OK;

// The reader's progress report held until the window has asked the run to stop, then
// answered by the window's own hook.
int held_report(void*, const progress_report& at)
{
    g_held = true;
    auto* s = static_cast<viewer_session*>(g_window_hook->self);
    // The wait is bounded at 4000 * 5 ms, about 20 seconds, so a stop request that does not come
    // fails the test instead of hanging it.
    for (int i = 0; i < 4000 && !s->stop_requested.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int stop = g_window_hook->report(g_window_hook->self, at);
    // Later reports must not move the recorded position, so it is written once.
    if (stop != 0 && g_stopped_at < 0) g_stopped_at = at.bytes_read;
    return stop;
}

// The real run driver, its reader's reports passing through held_report.
int holding_driver(option* opt, catalogue* cat)
{
    row_hooks* window = opt->out->hooks;
    // A copy, so that one hook can be exchanged while the others still reach the window and the
    // window's own structure stays unchanged.
    row_hooks hooks = *window;
    g_window_hook = hooks.progress;
    progress_hook held{nullptr, held_report};
    hooks.progress = &held;
    opt->out->hooks = &hooks;
    g_driver_rc = run_driver(opt, cat);
    // hooks and held live on this stack frame, so the window's pointer has to be back before the
    // function returns.
    opt->out->hooks = window;
    return g_driver_rc;
}

}  // namespace

TEST(ViewerExcel, ClosingMidRunStopsTheReaderWhereItIs)
{
    test_viewer v(holding_driver, kExcel + "TABLE=FIRST\r\n");
    std::string description = "table SCOTT.T\ncolumn ID NUMBER\ncolumn TXT VARCHAR2(80)\n";
    // 60000 rows of 60 letters are 3.6 million bytes of text alone, above the 3145728 checked
    // below.
    for (int i = 1; i <= 60000; ++i) description += "row " + std::to_string(i) + " | " + std::string(60, 'x') + "\n";
    std::string dump = v.folder() + "/big.dmp";
    std::string error;
    ASSERT_EQ(fixture_write_dump(dump, description, &error), 0) << error;
    const auto size = static_cast<int64_t>(fs::file_size(dump));
    // Makes the later check meaningful: half of more than 3 MB lies well past a first report at
    // about 1 MB.
    ASSERT_GT(size, 3 * 1048576);
    when([] { return g_held.load(); }, [&] { v.window()->close(); });
    modal_answers answers;  // yes, stop
    v.drop(dump, &answers);
    // g_driver_rc starts as RTN_OK, so this also fails if the driver did not run.
    EXPECT_EQ(g_driver_rc, RTN_ERROR);
    // The first report comes after a megabyte: the reader stopped there, not at the end.
    EXPECT_GT(g_stopped_at.load(), 0);
    EXPECT_LT(g_stopped_at.load(), size / 2);
    std::string book = v.folder() + "/Quillon.xlsx";
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1], "処理を中止しました。Excelブック(" + book + ")は保存していません。");
    // No earlier book was placed here, so a stopped run must leave no file behind.
    EXPECT_FALSE(fs::exists(book));
}
