#include "viewer/export_run.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "core/console_text.h"
#include "core/identify.h"
#include "core/keyword_parser.h"
#include "core/native_path.h"
#include "core/step_debugger.h"
#include "rows/row_hooks.h"
#include "viewer/excel_output.h"
#include "viewer/main_window_tables.h"
#include "viewer/message_boxes.h"
#include "viewer/result_opener.h"
#include "viewer/run_progress.h"
#include "viewer/viewer_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* CSV_NAME = "Quillon.csv";
constexpr const char* BOOK_NAME = "Quillon.xlsx";
constexpr const char* TABLE_FOLDER = "Quillon";  // per-table files of the all-tables choice

QWidget* window_of(viewer_session& s) { return s.form.window; }

int fail_box(viewer_session& s, box_icon icon, const QString& text, int rc)
{
    show_box(window_of(s), icon, text);
    return rc;
}

QString message_of(const option* opt) { return run_message(opt->out->message); }

bool writable_folder(const std::string& folder)
{
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0 && fs::is_directory(folder);
}

// The run's output: the CSV file, the per-table folder or the workbook; none for listing
// runs.
enum output_kind { OUTPUT_NONE, OUTPUT_CSV, OUTPUT_FOLDER, OUTPUT_BOOK };

struct run_output {
    std::string path;  // file-system path
    output_kind kind = OUTPUT_NONE;
    fs::file_time_type started;
    bool book_existed = false;  // a book of that name was there before the run
    fs::file_time_type book_time;
};

// A chosen table's book is named after the table; every other book is Quillon.xlsx.
// The name comes from the dump: it may not climb out of the folder or hide itself.
std::string book_name(const option* opt)
{
    if (opt->out_mode != OUT_MODE_TABLE || opt->selected_table_ct < 1) return BOOK_NAME;
    std::string name = sjis_to_utf8(opt->selected_tables[0].name);
    for (char& c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    if (name.empty() || name[0] == '.') name = "_" + name;
    return name + ".xlsx";
}

const char* open_error(output_kind kind)
{
    return kind == OUTPUT_BOOK ? "ERROR: Excelブックオープンエラー (\"%1\")" : "ERROR: CSVファイルオープンエラー (\"%1\")";
}

int place_output(viewer_session& s, run_output* out)
{
    option* opt = s.opt;
    std::string tried;
    std::string folder = output_folder(native_path(opt->dump_file), &tried);
    if (folder.empty()) {
        return fail_box(s, BOX_ERROR, ui_text("ERROR: 出力フォルダに書き込めません。(%1)").arg(path_text(tried)),
                        RTN_OPEN);
    }
    bool book = opt->out_method == OUT_METHOD_EXCEL || opt->out_mode == OUT_MODE_DEFINITIONS;
    out->kind = book ? OUTPUT_BOOK : opt->out_mode == OUT_MODE_ALL ? OUTPUT_FOLDER : OUTPUT_CSV;
    out->path = fs::path(folder) / (book ? book_name(opt) : out->kind == OUTPUT_FOLDER ? TABLE_FOLDER : CSV_NAME);
    // The readers keep paths as the file system names them.
    if (out->path.size() > static_cast<size_t>(PATH_SIZE)) {
        return fail_box(s, BOX_ERROR, ui_text(open_error(out->kind)).arg(path_text(out->path)), RTN_OPEN);
    }
    if (out->kind == OUTPUT_FOLDER) {
        std::error_code ec;
        fs::create_directories(out->path, ec);
        if (!writable_folder(out->path)) {
            return fail_box(s, BOX_ERROR,
                            ui_text("ERROR: 出力フォルダに書き込めません。(%1)").arg(path_text(out->path)), RTN_OPEN);
        }
        // Every table to its own file, as the console converter's ALL=Y does.
        opt->out_method = OUT_METHOD_TEXT_PER_TABLE;
    }
    std::snprintf(opt->out_file, sizeof opt->out_file, "%s", out->path.c_str());
    out->started = fs::file_time_type::clock::now() - std::chrono::seconds(2);
    std::error_code ec;
    out->book_existed = book && fs::exists(out->path, ec);
    if (out->book_existed) out->book_time = fs::last_write_time(out->path, ec);
    return RTN_OK;
}

// Runs the reader in a worker thread; the window's events go on meanwhile.
template <typename Work>
int in_background(Work work)
{
    int rc = RTN_OK;
    std::unique_ptr<QThread> worker(QThread::create([&rc, &work] { rc = work(); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    return rc;
}

// The dialog's listing run only fills the catalogue: what the readers print of it for the
// console goes nowhere.
class quiet_stdout {
public:
    quiet_stdout()
    {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~quiet_stdout()
    {
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
        }
    }
    quiet_stdout(const quiet_stdout&) = delete;
    quiet_stdout& operator=(const quiet_stdout&) = delete;

private:
    int saved_;
};

// A stopped run leaves nothing half-written: its CSV file, the table files it wrote, or
// a book it had begun (a book of an earlier run stays). True when something went.
bool remove_output(const run_output& out)
{
    std::error_code ec;
    switch (out.kind) {
    case OUTPUT_CSV:
        return fs::remove(out.path, ec);
    case OUTPUT_BOOK:
        if (!fs::exists(out.path, ec) || (out.book_existed && fs::last_write_time(out.path, ec) == out.book_time)) {
            return false;
        }
        return fs::remove(out.path, ec);
    case OUTPUT_FOLDER:
        for (const auto& entry : fs::directory_iterator(out.path, ec)) {
            std::error_code e2;
            if (entry.is_regular_file(e2) && entry.last_write_time(e2) >= out.started) fs::remove(entry.path(), e2);
        }
        fs::remove(out.path, ec);  // only when nothing else is left in it
        return true;
    default:
        return false;
    }
}

// The row limit stopped the rows: the user learns that the output is not the whole table.
void row_limit_box(viewer_session& s, const run_output& out)
{
    option* opt = s.opt;
    // A book's writer gives its own row-limit warning among its notices.
    if (out.kind == OUTPUT_BOOK) return;
    if (opt->max_rows > 0 && opt->out->row_ct > opt->max_rows) {
        show_box(window_of(s), BOX_WARNING,
                 ui_text("WARNING: 最大出力件数(%1)に達しました。").arg(static_cast<qlonglong>(opt->max_rows)));
    }
}

void completion(viewer_session& s, const run_output& out)
{
    row_limit_box(s, out);
    if (s.opt->is_launch_excel == FLAG_YES && open_result(out.path)) return;
    const char* done = out.kind == OUTPUT_BOOK ? "Excelブック(%1)を出力しました。" : "CSVファイル(%1)を出力しました。";
    show_box(window_of(s), BOX_INFORMATION, ui_text(done).arg(path_text(out.path)));
}

int finish(viewer_session& s, const run_output& out, int rc)
{
    option* opt = s.opt;
    if (s.stop_requested.load()) {
        QString what = ui_text("処理を中止しました。");
        if (remove_output(out)) {
            what = ui_text("処理を中止しました。出力途中のファイル(%1)を削除しました。").arg(path_text(out.path));
        } else if (out.kind == OUTPUT_BOOK) {
            what = ui_text("処理を中止しました。Excelブック(%1)は保存していません。").arg(path_text(out.path));
        }
        show_box(window_of(s), BOX_INFORMATION, what);
        return RTN_ERROR;
    }
    // A reader that stops at the row limit has completed the run: the box says so.
    if (rc == RTN_OK || rc == RTN_MAXROWS) {
        if (out.kind != OUTPUT_NONE) completion(s, out);
        return RTN_OK;
    }
    QString text = message_of(opt);
    if (text.isEmpty()) text = ui_text("ERROR: 内部処理エラー(rc=%1)").arg(rc);  // never an empty box
    return fail_box(s, rc == RTN_NOTFOUND ? BOX_WARNING : BOX_ERROR, text, rc);
}

// The readers ask between rows (every megabyte read, and at each table's end) whether to
// go on: a stop asked by closing the window ends the run there.
int stop_when_asked(void* self, const progress_report&)
{
    return static_cast<viewer_session*>(self)->stop_requested.load() ? 1 : 0;
}

int identify_dump(viewer_session& s)
{
    option* opt = s.opt;
    QString path = path_text(opt->dump_file);
    int rc = identify(opt);
    if (rc == RTN_OPEN) {
        return fail_box(s, BOX_ERROR, ui_text("ERROR: ダンプファイルオープンエラー (\"%1\")").arg(path), RTN_OPEN);
    }
    if (rc == RTN_OK && opt->dump_kind == DUMP_KIND_COMPRESSED) {
        return fail_box(s, BOX_ERROR, ui_text("ERROR: 圧縮ダンプファイルはサポートしていません。(%1)").arg(path),
                        RTN_INVALID);
    }
    if (rc != RTN_OK || (opt->dump_kind != DUMP_KIND_DATAPUMP && opt->dump_kind != DUMP_KIND_CLASSIC &&
                         opt->dump_kind != DUMP_KIND_CLASSIC_DIRECT)) {
        return fail_box(s, BOX_ERROR, ui_text("ERROR: 処理対象のファイルではありません。(%1)").arg(path), RTN_INVALID);
    }
    std::error_code ec;
    auto size = fs::file_size(native_path(opt->dump_file), ec);
    opt->out->dump_size = ec ? 0 : static_cast<int64_t>(size);
    return RTN_OK;
}

}  // namespace

std::string output_folder(const std::string& dump_path, std::string* tried)
{
    fs::path parent = fs::path(dump_path).parent_path();
    std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (writable_folder(folder)) return folder;
    const char* home = std::getenv("HOME");
    *tried = home != nullptr ? home : folder;
    if (home != nullptr && writable_folder(home)) return home;
    return "";
}

int apply_dump_file(viewer_session& s, const std::string& path)
{
    s.opt->dump_file[0] = '\0';
    char* text = nullptr;
    size_t length = 0;
    FILE* said = open_memstream(&text, &length);
    int rc = keyword_apply(s.opt, "FILE", path, KEYWORDS_LOUD, said != nullptr ? said : stderr);
    if (said != nullptr) std::fclose(said);
    std::string message(text != nullptr ? text : "", length);
    std::free(text);
    if (rc == RTN_OK) return RTN_OK;
    // The parser speaks the console's encoding.
    QString shown = QString::fromStdString(console_is_utf8() ? message : sjis_to_utf8(message)).trimmed();
    return fail_box(s, BOX_ERROR, shown, RTN_INVALID);
}

int export_run(viewer_session& s)
{
    option* opt = s.opt;
    if (std::getenv("QLV_DEBUG") != nullptr) opt->is_debug = 1;
    opt->out->message[0] = '\0';
    opt->out->row_ct = 0;
    opt->out->progress_percent = 0;
    int rc = identify_dump(s);
    if (rc != RTN_OK) return rc;

    run_output out;
    bool listing = opt->out_mode == OUT_MODE_LIST;
    bool book = !listing && (opt->out_method == OUT_METHOD_EXCEL || opt->out_mode == OUT_MODE_DEFINITIONS);
    if (listing) {
        opt->out_file[0] = '\0';
    } else if ((rc = place_output(s, &out)) != RTN_OK) {
        return rc;
    }

    auto* bar = qobject_cast<QProgressBar*>(qln_control(&s.form, ID_PROGRESS));
    s.stop_requested = false;
    step_debugger_enable(true);
    progress_attach(&s, bar);
    int reader_rc = RTN_OK;
    book_notices notices;
    progress_hook stop{&s, stop_when_asked};
    row_hooks hooks;
    hooks.progress = &stop;
    opt->out->hooks = &hooks;
    {
        std::optional<quiet_stdout> quiet;
        if (listing) quiet.emplace();
        if (book) {
            rc = in_background([&] { return excel_drive(s, &notices, &reader_rc); });
        } else {
            rc = in_background([&s] { return s.drive(s.opt, s.cat); });
        }
    }
    opt->out->hooks = nullptr;
    progress_detach();
    if (bar != nullptr) bar->setValue(0);
    for (const auto& [icon, text] : notices.items) show_box(window_of(s), icon, text);
    return finish(s, out, rc);
}
