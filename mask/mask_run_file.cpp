/*
 * Writes a shell script that runs quilmask on a dump named after a stamp, with one rule for each
 * column that method_for gives a method and whose name a rule can hold. mask_write_run_file reads
 * the stamp from the folder, has mask_run_file_text build the whole script in memory and only then
 * opens the file, so a stamp that cannot be used leaves an existing script alone. The methods come
 * from the caller's generator, so its state decides which ones the script gets.
 */
#include "mask/mask_run_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/console_text.h"
#include "core/keyword_tokenizer.h"
#include "core/native_path.h"

namespace {

constexpr size_t STAMP_LIMIT = 999;

// Longer names stand before their own beginnings, as the first match wins: with "YY" in front, a
// column YYMM_1 would get the form YY.
const char* const FORM_PREFIXES[] = {"YYYYMMDD", "YYYYMM", "YYMM", "MMDD", "YYYY", "YY", "MM", "DD"};

// The rule's method for a column, or nullptr when the column gets none.
const char* method_for(const column& col, mask_random* rng)
{
    if (std::strcmp(col.name, "PKEY") == 0) return nullptr;
    // A column takes one draw or none, depending on its name and type, so changing a case here
    // shifts the methods of the columns after it.
    switch (col.type) {
    case COL_CHAR: case COL_VARCHAR: {
        static const char* const m[] = {"FIRST", "STEP", "RANDOM", "FILL"};
        return m[mask_random_next(rng) % 4];
    }
    case COL_NCHAR: case COL_NVARCHAR: {
        static const char* const m[] = {"FIRST", "STEP", "FILL"};
        return m[mask_random_next(rng) % 3];
    }
    case COL_NUMBER: case COL_DATE: case COL_TIMESTAMP: case COL_TIMESTAMP_TZ: case COL_TIMESTAMP_LOCAL_TZ:
        // 10923 of the 32768 possible draws divide by 3, so about a third of these columns get
        // RANDOM.
        return mask_random_next(rng) % 3 == 0 ? "RANDOM" : "FILL";
    case COL_BLOB: case COL_CLOB:
        return "FILL";
    default:
        return nullptr;
    }
}

// ".YYMM" and the like for a NUMBER column named after a date form.
std::string form_suffix(const column& col)
{
    if (col.type != COL_NUMBER) return "";
    for (const char* f : FORM_PREFIXES) {
        if (strncasecmp(col.name, f, std::strlen(f)) == 0) return std::string(".") + f;
    }
    return "";
}

bool holds_separator(const std::string& name, const char* separators)
{
    // Steps by whole Shift-JIS characters, whose second byte can be 0x40, the code of "@".
    for (size_t i = 0; i < name.size(); i += sjis_char_length(name.data(), name.size(), i)) {
        if (std::strchr(separators, name[i]) != nullptr && name[i] != '\0') return true;
    }
    return false;
}

// quilmask joins its arguments with blanks and cuts them again, so a value with blanks
// must reach it in quotes of its own: double ones, or single ones when the value holds a
// double quote. Empty when neither kind can enclose it.
std::string keyword_quoted(const std::string& value)
{
    if (value.find('"') == std::string::npos) return '"' + value + '"';
    if (value.find('\'') == std::string::npos) return '\'' + value + '\'';
    return "";
}

// One word for the shell, taken literally whatever it holds.
std::string shell_quoted(const std::string& word)
{
    std::string q = "'";
    for (char c : word) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

std::string console_form(const std::string& sjis, bool utf8) { return utf8 ? sjis_to_utf8(sjis) : sjis; }

void add_argument(std::string* text, const std::string& keyword, const std::string& quoted_value, bool utf8)
{
    *text += " \\\n  " + shell_quoted(console_form(keyword + "=" + quoted_value, utf8));
}

}  // namespace

int mask_read_stamp(const std::string& folder, std::string* stamp, std::string* message)
{
    std::string path = folder + "/" + MASK_STAMP_FILE;
    FILE* f = native_fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *message = std::string("ERROR: (") + MASK_STAMP_FILE + ") オープンエラー";
        return RTN_OPEN;
    }
    char line[STAMP_LIMIT + 1] = {};
    // An empty file gives an empty stamp and still RTN_OK; a first line over STAMP_LIMIT bytes is
    // cut there.
    if (std::fgets(line, sizeof line, f) == nullptr) line[0] = '\0';
    std::fclose(f);
    stamp->assign(line);
    while (!stamp->empty() && (stamp->back() == '\n' || stamp->back() == '\r')) stamp->pop_back();
    return RTN_OK;
}

int mask_run_file_text(const table& tbl, const std::string& stamp, mask_random* rng, bool utf8,
                       std::string* text, std::string* warnings, std::string* message)
{
    std::string in = keyword_quoted("../RANDOM_TABLE_" + stamp + ".DMP");
    std::string out = keyword_quoted("../mask_RANDOM_TABLE_" + stamp + ".DMP");
    if (in.empty() || out.empty()) {
        *message = std::string("ERROR: (") + MASK_STAMP_FILE + ") の内容はファイル名に使えません。";
        return RTN_INVALID;
    }
    *text = "#!/bin/sh\nset -u\nquilmask";
    add_argument(text, "file", in, utf8);
    add_argument(text, "out_file", out, utf8);
    std::string table_name = tbl.name;
    for (int i = 0; i < tbl.column_ct; ++i) {
        const column& col = tbl.columns[i];
        // The draw, if the type needs one, comes before the name is checked, so a column left out
        // below still uses it up.
        const char* method = method_for(col, rng);
        if (method == nullptr) continue;
        std::string rule = keyword_quoted(table_name + ":" + col.name + "@" + method + form_suffix(col));
        // The rule parser ends a table name at the first ":" or "@" but keeps a further ":" in the
        // column name, so only "@" bars a column.
        if (rule.empty() || holds_separator(table_name, ":@") || holds_separator(col.name, "@")) {
            *warnings += "WARNING: カラム(" + table_name + "." + col.name + ")の名前はマスクルールに書けないため除きました。\n";
            continue;
        }
        add_argument(text, "OBJECT", rule, utf8);
    }
    *text += "\nstatus=$?\nif [ \"$status\" -eq 0 ]; then\n";
    *text += "  echo " + shell_quoted(console_form("quilmask正常終了", utf8)) + "\nelse\n";
    *text += "  echo " + shell_quoted(console_form("ERROR:★★★quilmask異常終了★★★", utf8)) + "\nfi\n";
    *text += "exit \"$status\"\n";
    return RTN_OK;
}

int mask_write_run_file(const table& tbl, const std::string& folder, mask_random* rng,
                        std::string* warnings, std::string* message)
{
    std::string stamp;
    int rc = mask_read_stamp(folder, &stamp, message);
    if (rc != RTN_OK) return rc;
    std::string text;
    rc = mask_run_file_text(tbl, stamp, rng, console_is_utf8(), &text, warnings, message);
    if (rc != RTN_OK) return rc;

    std::string path = native_path((folder + "/" + MASK_RUN_FILE).c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    // The umask can reduce the mode given to open, and an existing file keeps its own: fchmod sets
    // 0755 for both.
    bool ok = fd >= 0 && fchmod(fd, 0755) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A short write goes round again for the rest; 0 or an error ends the loop as a failure.
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // close can report a write error that write did not, so its result counts too.
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) {
        *message = std::string("ERROR: (") + MASK_RUN_FILE + ") オープンエラー";
        return RTN_OPEN;
    }
    return RTN_OK;
}
