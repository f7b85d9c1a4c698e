// The key-value store behind the settings file: one section, KEY="value" lines in
// Shift-JIS, written sorted by key with CR LF line ends.
#pragma once

#include <string>
#include <vector>

struct settings_entry {
    std::string key;    // at most SETTINGS_KEY_LIMIT bytes
    std::string value;  // Shift-JIS, any length
};

struct settings_store {
    std::string path;
    std::string section;
    std::vector<settings_entry> entries;  // in the order read or set
};

constexpr size_t SETTINGS_KEY_LIMIT = 80;
constexpr size_t SETTINGS_SECTION_LIMIT = 80;
constexpr size_t SETTINGS_LINE_LIMIT = 16383;

// Reads the whole file into `store` (path set, entries appended). Comment lines (# or ;)
// and section lines are passed over, lines of any other shape than KEY=value skipped.
// Returns RTN_OK or RTN_OPEN.
int settings_load(settings_store* store, const std::string& path);

// Parses file bytes the way settings_load does; for tests and for reading from memory.
void settings_parse(settings_store* store, const std::string& bytes);

// Value of the first entry whose key is `key` exactly: RTN_OK, or RTN_NOTFOUND.
int settings_get(const settings_store& store, const std::string& key, std::string* value);

// Replaces the value of an existing key or appends the entry: RTN_OK, or RTN_OVERFLOW
// for a key longer than the limit.
int settings_set(settings_store* store, const std::string& key, const std::string& value);

// The file's bytes: "[section]" and the entries sorted by key, each as KEY="value".
std::string settings_text(const settings_store& store);

// Creates the file anew at store.path: RTN_OK, RTN_OPEN (cannot create) or RTN_WRITE.
int settings_save(const settings_store& store);
