// The real main window under the offscreen platform, driven the way a user drives it:
// drops, clicks, keys; modal boxes and the selection dialog are answered by a script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "viewer/main_window.h"
#include "viewer/viewer_session.h"

class QWidget;
class table_dialog;

// The application object every test shares (offscreen platform).
void ensure_application();

// What a modal window met during a test is answered with. Boxes not scripted are
// answered with their default button and recorded.
struct modal_answers {
    // Called for each selection dialog in turn; returns false to cancel it.
    std::vector<std::function<bool(table_dialog*)>> dialogs;
    bool answer_yes = true;  // for questions
    std::string open_file;   // chosen in a file dialog; empty cancels it
    std::vector<std::string> boxes;  // texts of the boxes shown, UTF-8
    size_t dialogs_seen = 0;
};

// A viewer with its own settings file and output folder.
class test_viewer {
public:
    explicit test_viewer(driver_function drive, const std::string& settings_text = "");
    ~test_viewer();

    quillon_window* window() const { return static_cast<quillon_window*>(session_.form.window); }
    viewer_session& session() { return session_; }
    const std::string& folder() const { return folder_; }
    std::string settings_file() const { return folder_ + "/config/Quillon/Quillon.ini"; }
    QWidget* control(int id) const;

    // Clicks a radio or check box into the wanted state.
    void set_check(int id, bool on);
    void choose_item(int id, int item);

    // Drops the file on the window as the desktop does, and answers what comes up until
    // the run and its boxes are over.
    void drop(const std::string& path, modal_answers* answers);
    // Only the drag-and-drop events, for drops in the middle of a run.
    void send_drop(const std::string& path);

    // Processes events, answering modal windows, until `done` or the time runs out.
    bool run_until(const std::function<bool()>& done, modal_answers* answers, int timeout_ms = 30000);

private:
    std::string folder_;
    viewer_session session_;
};

// Runs `action` once, from the event loop (also inside a run or a box), as soon as
// `ready` holds.
void when(std::function<bool()> ready, std::function<void()> action);

// Dialog script steps: pick the row whose name column reads `name` and press OK.
std::function<bool(table_dialog*)> pick(const std::string& name, const std::string& filter = "");

std::string corpus_dump(const char* name);
// Outputs go beside the dropped file: a corpus dump is dropped through a link in the
// test's own folder. Returns the link's path.
std::string link_dump(const std::string& folder, const char* corpus_name, const std::string& as = "dump.dmp");
// A small synthetic dump (flavour classic, datapump or compressed) written into `folder`,
// for runs whose point is the window, not what a real dump holds. Returns its path.
std::string synthetic_dump(const std::string& folder, const std::string& as = "dump.dmp",
                         const std::string& flavour = "classic");
// Every cell of a book as text, sheet by sheet (openpyxl); with max_rows >= 0, only the
// heading rows and the first max_rows data rows of each sheet.
std::string book_cells(const std::string& book, int max_rows = -1, int heading_rows = 0);
std::string make_folder();
std::string slurp(const std::string& path);
// The files of a folder, by name.
std::vector<std::string> files_in(const std::string& folder);

// A classic and a Data Pump corpus dump, and a table of each as the selection dialog
// shows it, with its owner.
inline constexpr const char* kClassic = "kevin-funderbu-job-search__expdat.dmp";
inline constexpr const char* kPump = "OracleDataMana-ConvergedDatabase__HR.DMP";
struct table_choice {
    const char* dump;
    const char* table;
    const char* owner;
};
inline constexpr table_choice kTableChoices[] = {{kClassic, "DEPT", "SCOTT"}, {kPump, "JOBS", "HR"}};

// Drops a dump whose one table holds 10,001 rows, the row limit set to 10,000 (1万件).
void drop_past_row_limit(test_viewer& v, modal_answers* answers);
