// The window in English under other locales: every Japanese text of the viewer has an
// English form, and the window, its boxes and the runs' messages use it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "apps/run_driver.h"
#include "core/console_text.h"
#include "core/message_catalogue.h"
#include "tests/apps/run_program.h"
#include "viewer/main_window_tables.h"
#include "viewer/viewer_text.h"
#include "viewer_test_support.h"

namespace fs = std::filesystem;

namespace {

// The cast is needed because plain char may be signed: the UTF-8 byte 0xE3 would then be -29 and
// pass as less than 0x80. An empty string counts as ASCII.
bool is_ascii(const std::string& s)
{
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The "..." literals of a source, line by line (the viewer writes none across lines),
// comments left out; escapes \n, \t and \" resolved.
std::vector<std::string> literals_of(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        // Reset for every line, so a quote left open on one line cannot swallow the next.
        bool open = false;
        std::string text;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            // Two slashes end the line only outside a literal; inside one they belong to the text.
            if (!open && c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
            if (!open && c == '\'') {
                // Jumps over a character literal so that a '"' does not open a string. After a
                // backslash the search starts two characters further on, so in '\'' it skips the
                // escaped quote and finds the closing one.
                i = line.find('\'', i + 1 + (line[i + 1] == '\\' ? 2 : 0));
                if (i == std::string::npos) break;
                continue;
            }
            if (c == '"') {
                // A closing quote stores the text, so two adjacent literals come out as two
                // entries. Include names are collected as well; the caller drops them as ASCII.
                if (open) out.push_back(text);
                open = !open;
                text.clear();
            } else if (open && c == '\\' && i + 1 < line.size()) {
                char e = line[++i];
                text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
            } else if (open) {
                text.push_back(c);
            }
        }
    }
    return out;
}

// Runs the body with the messages' language set to `language`, then puts it back.
class language_scope {
public:
    // Must be created before the window whose texts it is to affect, and so outlives that window
    // in the same block. had_ tells an unset variable from an empty one, so the destructor can
    // unset it again.
    explicit language_scope(const char* language)
    {
        const char* old = std::getenv("LANGUAGE");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("LANGUAGE", language, 1);
    }
    ~language_scope()
    {
        if (had_) {
            setenv("LANGUAGE", old_.c_str(), 1);
        } else {
            unsetenv("LANGUAGE");
        }
    }
    // A copy would put the old value back a second time, possibly in the middle of another scope.
    language_scope(const language_scope&) = delete;
    language_scope& operator=(const language_scope&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

}  // namespace

TEST(ViewerText, EveryJapaneseTextOfTheWindowHasAnEnglishForm)
{
    size_t count = 0;
    const english_row* rows = viewer_english_rows(&count);
    std::set<std::string> seen;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(is_ascii(rows[i].english)) << rows[i].japanese;
        // insert reports false in second when the text is already there, which catches a Japanese
        // text listed twice.
        EXPECT_TRUE(seen.insert(rows[i].japanese).second) << "twice: " << rows[i].japanese;
        for (const char* arg : {"%1", "%2", "%3"}) {
            // The two sides must agree on whether an argument occurs: a row with %1 and %2 in
            // Japanese but just %1 in English fails at %2.
            EXPECT_EQ(std::string(rows[i].japanese).find(arg) == std::string::npos,
                      std::string(rows[i].english).find(arg) == std::string::npos)
                << rows[i].japanese;
        }
    }
    std::vector<std::string> missing;
    size_t checked = 0;
    // Reads the viewer's sources from the source tree while the test runs, without going into
    // subfolders.
    for (const auto& entry : fs::directory_iterator(fs::path(QL_SOURCE_DIR) / "viewer")) {
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        for (const std::string& lit : literals_of(entry.path())) {
            // The dialog's font face is a name, not a text.
            if (is_ascii(lit) || lit == "ＭＳ Ｐゴシック") continue;
            // The table is looked up line by line, so a literal holding \n is split first. Its
            // ASCII lines need no translation and are skipped.
            std::stringstream lines(lit);
            for (std::string line; std::getline(lines, line);) {
                if (is_ascii(line)) continue;
                ++checked;
                std::string english;
                // A form that is found but still holds Japanese counts as missing too.
                if (!english_line_in(rows, count, line, false, &english) || !is_ascii(english)) {
                    missing.push_back(entry.path().filename().string() + ": " + line);
                }
            }
        }
    }
    // If the scan found no sources or literals, the missing list would be empty and the test would
    // pass without checking anything. This floor prevents that.
    EXPECT_GT(checked, 40u);
    // Gathers the missing texts so that one failed run names them together.
    std::string list;
    for (const auto& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "window texts without an English form in viewer/viewer_text.cpp:" << list;
}

TEST(ViewerText, WindowBoxesAndRunMessagesSpeakTheLocalesLanguage)
{
    {
        language_scope english("en_GB:en");
        // The window is built while LANGUAGE asks for English, so its controls and menu take their
        // texts from the English rows.
        test_viewer v(run_driver, "OUTPUT=CSV\r\n");
        EXPECT_EQ(qobject_cast<QAbstractButton*>(v.control(ID_CANCEL))->text().toStdString(), "Cancel");
        EXPECT_EQ(qobject_cast<QAbstractButton*>(v.control(ID_FIRST_TABLE))->text().toStdString(), "First table");
        EXPECT_EQ(qobject_cast<QComboBox*>(v.control(ID_ROW_LIMIT))->currentText().toStdString(), "No limit (CSV)");
        EXPECT_EQ(v.window()->findChild<QAction*>("command_201")->text().toStdString(), "E&xit");
        EXPECT_EQ(qobject_cast<QLineEdit*>(v.control(ID_HINT))->text().toStdString(),
                  "Drag and drop a dump file (.dmp) here.");

        // The file name is Japanese on purpose: the message around it is translated, but the path
        // must reach the box unchanged.
        std::string text = v.folder() + "/表.dmp";
        write_file(text, std::string(4096, 'x'));
        modal_answers answers;
        v.drop(text, &answers);
        EXPECT_EQ(answers.boxes, std::vector<std::string>{"ERROR: not an Oracle export dump file. (" + text + ")"});

        // The readers' messages come in Shift-JIS, names and all.
        std::string message = utf8_to_sjis("WARNING: 指定されたテーブル(\"表\")がダンプファイルから見つかりませんでした。");
        // The sentence is translated while the table name inside it is kept, after the change from
        // Shift-JIS to Unicode.
        EXPECT_EQ(run_message(message.c_str()).toStdString(), "WARNING: the table (\"表\") was not found in the dump file.");
        // A line the table does not hold stays as it is.
        EXPECT_EQ(ui_text("Quillon\n未知の行").toStdString(), "Quillon\n未知の行");
    }
    // The English scope has ended with its block, so the two settings do not overlap.
    language_scope japanese("ja");
    test_viewer v(run_driver);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(v.control(ID_CANCEL))->text().toStdString(), "キャンセル");
    EXPECT_EQ(v.window()->findChild<QAction*>("command_201")->text().toStdString(), "終了(&X)");
    std::string message = utf8_to_sjis("WARNING: 指定されたテーブル(\"表\")がダンプファイルから見つかりませんでした。");
    // Under Japanese the same message changes encoding and nothing else.
    EXPECT_EQ(run_message(message.c_str()).toStdString(),
              "WARNING: 指定されたテーブル(\"表\")がダンプファイルから見つかりませんでした。");
}
