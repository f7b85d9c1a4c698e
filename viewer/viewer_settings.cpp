/*
 * Translates the options record into the words of the settings file and back. Reading sets the
 * defaults first and lets each known key overwrite its field, so an absent key keeps its default.
 * Writing builds a new store from the options alone and replaces the file, so other keys and
 * comment lines in it are not carried over. Keys are compared exactly, their values without regard
 * to case.
 */
#include "viewer/viewer_settings.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "viewer/settings_store.h"

namespace {

bool same(const std::string& value, const char* word) { return strcasecmp(value.c_str(), word) == 0; }

int flag(bool yes) { return yes ? FLAG_YES : FLAG_NO; }

const char* truth(int field) { return field == FLAG_YES ? "TRUE" : "FALSE"; }

const char* table_word(int out_mode)
{
    if (out_mode == OUT_MODE_TABLE) return "SELECT";
    if (out_mode == OUT_MODE_ALL) return "ALL";
    return "FIRST";
}

// The reverse of the THUMBNAIL_SIZE branch in apply_key; the two must change together, or a saved
// size reads back as another.
const char* size_word(int size)
{
    if (size == 1) return "MEDIUM";
    if (size == 2) return "LARGE";
    return "SMALL";
}

// Rounds the limit up to the next step the file knows: 25000 becomes 100000. Zero, negative
// numbers and anything above 1000000 become UNLIMITED.
const char* limit_word(long long max_rows)
{
    if (max_rows <= 0) return "UNLIMITED";
    if (max_rows <= 10000) return "10000";
    if (max_rows <= 100000) return "100000";
    if (max_rows <= 1000000) return "1000000";
    return "UNLIMITED";
}

// A key without a branch, LIMIT among them, is ignored. A value that is not recognised does not
// keep the default but takes the last choice of its branch: THUMBNAIL=yes gives FLAG_NO although
// the default is FLAG_YES.
void apply_key(option* opt, const std::string& key, const std::string& v)
{
    if (key == "TABLE") {
        opt->out_mode = same(v, "SELECT") ? OUT_MODE_TABLE : same(v, "ALL") ? OUT_MODE_ALL : OUT_MODE_FIRST;
    } else if (key == "THUMBNAIL") {
        opt->is_thumbnail = flag(same(v, "TRUE"));
    } else if (key == "THUMBNAIL_SIZE") {
        opt->thumbnail_size = same(v, "LARGE") ? 2 : same(v, "MEDIUM") ? 1 : 0;
    } else if (key == "OUTPUT") {
        opt->out_method = same(v, "EXCEL") ? OUT_METHOD_EXCEL : OUT_METHOD_TEXT;
    } else if (key == "IS_HEADER") {
        opt->is_header = flag(same(v, "TRUE"));
    } else if (key == "IS_TYPE") {
        opt->is_type_row = flag(same(v, "TRUE"));
    } else if (key == "LAUNCH_EXCEL") {
        opt->is_launch_excel = flag(same(v, "TRUE"));
    } else if (key == "DATE_FORMAT") {
        // Anything but 0 is read as 2. The writer stores a non-zero format as 1, which comes back
        // here as 2.
        opt->date_format = same(v, "0") ? 0 : 2;
    } else if (key == "DEBUG") {
        opt->is_debug = same(v, "TRUE") ? 1 : 0;
    }
}

}  // namespace

void viewer_defaults(option* opt)
{
    opt->run_mode = RUN_MODE_CONVERT;
    opt->out_mode = OUT_MODE_TABLE;
    opt->out_method = OUT_METHOD_EXCEL;
    opt->is_thumbnail = FLAG_YES;
    opt->thumbnail_size = 0;
    opt->is_header = FLAG_YES;
    opt->is_type_row = FLAG_NO;
    opt->is_launch_excel = FLAG_YES;
    opt->is_all_unlimited = FLAG_NO;
    opt->max_rows = -1;
    opt->date_format = 0;
    opt->is_debug = 0;
    opt->delimiter = ',';
    // The copy is not bounded: out_file needs room for 12 bytes, the terminator included.
    std::strcpy(opt->out_file, "Quillon.csv");
    std::strcpy(opt->lob_file_extension, "lob");
    opt->dump_file[0] = '\0';
}

std::string settings_path()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // Only an absolute path is accepted; an unset, empty or relative one falls back to HOME.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // Without HOME the path becomes /.config/Quillon/Quillon.ini.
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    return base + "/Quillon/Quillon.ini";
}

void settings_read(option* opt, const std::string& path)
{
    viewer_defaults(opt);
    settings_store store;
    if (settings_load(&store, path) == RTN_OK) {
        // A key given twice takes its first value: only the first of each key is applied.
        for (size_t i = 0; i < store.entries.size(); ++i) {
            const std::string& key = store.entries[i].key;
            bool seen = false;
            // With TABLE=ALL followed by TABLE=FIRST, the second entry finds its key at j = 0 and
            // is passed over, so ALL stands.
            for (size_t j = 0; j < i && !seen; ++j) seen = store.entries[j].key == key;
            if (!seen) apply_key(opt, key, store.entries[i].value);
        }
    }
    // The row limit is chosen per session: whatever LIMIT says, a start is unlimited.
    opt->max_rows = -1;
}

namespace {

settings_store written_store(const option* opt)
{
    settings_store store;
    // The results of settings_set are not looked at: its one failure is a key over 80 bytes, and
    // these are short constants.
    settings_set(&store, "TABLE", table_word(opt->out_mode));
    settings_set(&store, "THUMBNAIL", truth(opt->is_thumbnail));
    settings_set(&store, "THUMBNAIL_SIZE", size_word(opt->thumbnail_size));
    settings_set(&store, "OUTPUT", opt->out_method == OUT_METHOD_EXCEL ? "EXCEL" : "CSV");
    settings_set(&store, "IS_HEADER", truth(opt->is_header));
    settings_set(&store, "IS_TYPE", truth(opt->is_type_row));
    settings_set(&store, "LAUNCH_EXCEL", truth(opt->is_launch_excel));
    settings_set(&store, "LIMIT", limit_word(opt->max_rows));
    settings_set(&store, "DATE_FORMAT", opt->date_format != 0 ? "1" : "0");
    settings_set(&store, "DEBUG", opt->is_debug != 0 ? "TRUE" : "FALSE");
    store.section = "Quillon";
    return store;
}

}  // namespace

std::string settings_file_text(const option* opt) { return settings_text(written_store(opt)); }

int settings_write(const option* opt, const std::string& path)
{
    std::error_code ec;
    // The error code overload does not throw on a file-system error. If the folder could not be
    // made, opening the file fails and settings_save returns RTN_OPEN.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    settings_store store = written_store(opt);
    store.path = path;
    return settings_save(store);
}
