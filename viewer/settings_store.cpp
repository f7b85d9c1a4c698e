/*
 * Turns the bytes of a settings file into a list of key-value entries and back. Loading reads the
 * file in binary, cuts it into lines and lets a tokenizer pick out those of the shape KEY = value;
 * saving sorts a copy of the entries and rewrites the file whole. Parsing appends to the store
 * without clearing it, so after a second load the earlier entries are still there and are found
 * first.
 */
#include "viewer/settings_store.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/codes.h"
#include "core/keyword_tokenizer.h"

namespace {

// Cuts the bytes into lines at LF, CR or CR LF; a part between double quotes keeps its
// line breaks. Longer lines than the limit are dropped whole.
std::vector<std::string> split_lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    bool quoted = false;
    bool too_long = false;
    auto finish = [&] {
        if (!too_long) lines.push_back(line);
        line.clear();
        too_long = false;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (!quoted && (c == '\n' || c == '\r')) {
            // CR LF is one line end; without the extra step the LF would add an empty line of its
            // own.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            finish();
            continue;
        }
        if (c == '"') quoted = !quoted;
        size_t n = sjis_char_length(bytes.data(), bytes.size(), i);
        // A line of exactly 16383 bytes is kept. Characters are measured and appended whole, so
        // the limit cannot split a two-byte one.
        if (line.size() + n > SETTINGS_LINE_LIMIT) {
            too_long = true;
        } else {
            line.append(bytes, i, n);
        }
        // The loop adds the remaining 1, so the length must be at least 1 for the scan to move on.
        i += n - 1;
    }
    // Text after the last line break is still a line; bytes that end in a break give no extra
    // empty one.
    if (!line.empty() || too_long) finish();
    return lines;
}

bool is_section(const std::string& line)
{
    // The brackets count in the length: the line must be shorter than 82 bytes, so a name has at
    // most 79.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']' && line.size() < SETTINGS_SECTION_LIMIT + 2;
}

std::string unquote(const std::string& v)
{
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

void parse_line(settings_store* store, const std::string& line)
{
    if (line.empty() || line[0] == '#' || line[0] == ';') return;
    if (is_section(line)) {
        // The first non-empty section name stays. Later section lines do not separate anything:
        // the entries below them join the same list.
        if (store->section.empty()) store->section = line.substr(1, line.size() - 2);
        return;
    }
    keyword_tokenizer tk;
    tokenizer_start(&tk, line.data(), line.size());
    // Four tokens are enough to show that a line has more than the three allowed, so reading stops
    // there.
    std::vector<std::string> tokens;
    std::string token;
    while (tokens.size() < 4 && tokenizer_next(&tk, &token) == RTN_OK) tokens.push_back(token);
    if (tokens.size() != 3 || tokens[1] != "=" || tokens[0] == "=" || tokens[0].size() > SETTINGS_KEY_LIMIT) return;
    store->entries.push_back({tokens[0], unquote(tokens[2])});
}

}  // namespace

void settings_parse(settings_store* store, const std::string& bytes)
{
    for (const auto& line : split_lines(bytes)) parse_line(store, line);
}

int settings_load(settings_store* store, const std::string& path)
{
    // Set before the file is opened, so a store whose file is missing can still be saved to this
    // path.
    store->path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) return RTN_OPEN;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    settings_parse(store, bytes.str());
    return RTN_OK;
}

int settings_get(const settings_store& store, const std::string& key, std::string* value)
{
    for (const auto& e : store.entries) {
        if (e.key == key) {
            *value = e.value;
            return RTN_OK;
        }
    }
    return RTN_NOTFOUND;
}

int settings_set(settings_store* store, const std::string& key, const std::string& value)
{
    if (key.size() > SETTINGS_KEY_LIMIT) return RTN_OVERFLOW;
    // Only the first match is replaced, the same entry that settings_get returns.
    for (auto& e : store->entries) {
        if (e.key == key) {
            e.value = value;
            return RTN_OK;
        }
    }
    store->entries.push_back({key, value});
    return RTN_OK;
}

std::string settings_text(const settings_store& store)
{
    std::vector<settings_entry> sorted = store.entries;
    // The stable sort keeps entries with equal keys in their order, so the one that was found
    // first is still first when the file is read back.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const settings_entry& a, const settings_entry& b) { return a.key < b.key; });
    std::string text = "[" + store.section + "]\r\n";
    for (const auto& e : sorted) text += e.key + "=\"" + e.value + "\"\r\n";
    return text;
}

int settings_save(const settings_store& store)
{
    FILE* fp = std::fopen(store.path.c_str(), "wb");
    if (fp == nullptr) return RTN_OPEN;
    std::string text = settings_text(store);
    bool written = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
    // Closing flushes what is still buffered, so a full disk may show up only here.
    if (std::fclose(fp) != 0) written = false;
    return written ? RTN_OK : RTN_WRITE;
}
