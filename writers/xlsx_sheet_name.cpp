/*
 * Turns a table's owner and name into a legal sheet name, then makes it unique among the names
 * already given out. xlsx_sheet_candidate comes first and its result goes to
 * xlsx_unique_sheet_name, which replaces no characters itself. Both cut through first_chars, which
 * keeps a character limit and a byte limit at once.
 */
#include "writers/xlsx_sheet_name.h"

#include <algorithm>
#include <cctype>

namespace {

// A stray continuation byte counts as length 1, so loops that step by this value move forward on
// malformed text too.
size_t utf8_length(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

size_t utf8_chars(std::string_view text)
{
    size_t n = 0;
    for (size_t i = 0; i < text.size(); i += utf8_length(static_cast<unsigned char>(text[i]))) ++n;
    return n;
}

// The workbook takes sheet names of at most this many bytes.
constexpr size_t SHEET_NAME_BYTES = 93;

// The first `chars` characters of a UTF-8 text, within `bytes`.
std::string first_chars(std::string_view text, size_t chars, size_t bytes = SHEET_NAME_BYTES)
{
    size_t pos = 0;
    for (size_t n = 0; n < chars && pos < text.size(); ++n) {
        size_t next = pos + utf8_length(static_cast<unsigned char>(text[pos]));
        // Whichever limit is met first ends the cut: 31 three-byte characters fill the 93 bytes
        // exactly, while four-byte ones stop after 23 (92 bytes).
        if (next > bytes) break;
        pos = next;
    }
    return std::string(text.substr(0, std::min(pos, text.size())));
}

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool is_taken(const std::vector<std::string>& taken, std::string_view name)
{
    // Excel keeps "History" for itself.
    return same_name(name, "History") ||
           std::any_of(taken.begin(), taken.end(), [&](const std::string& t) { return same_name(t, name); });
}

}  // namespace

std::string xlsx_sheet_candidate(std::string_view owner, std::string_view table)
{
    std::string name = std::string(owner) + "." + std::string(table);
    if (owner.empty() || utf8_chars(name) > XLSX_SHEET_CHARS - 1) {
        name = std::string(table);
    }
    for (char& c : name) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || std::string_view(":\\/?*[]\"").find(c) != std::string_view::npos) c = '_';
    }
    name = first_chars(name, XLSX_SHEET_CHARS);
    if (name.empty()) return "_";
    // Done after the cut, which can bring an inner apostrophe to the end.
    if (name.front() == '\'') name.front() = '_';
    if (name.back() == '\'') name.back() = '_';
    return name;
}

std::string xlsx_unique_sheet_name(const std::vector<std::string>& taken, const std::string& candidate)
{
    if (!is_taken(taken, candidate)) return candidate;
    for (size_t n = 2;; ++n) {
        std::string suffix(1, '~');
        suffix += std::to_string(n);
        // The suffix is ASCII, so its size counts as both characters and bytes: "~2" leaves 29
        // characters and 91 bytes for the base, "~10" leaves 28 and 90.
        std::string name = first_chars(candidate, XLSX_SHEET_CHARS - suffix.size(), SHEET_NAME_BYTES - suffix.size());
        // A cut may leave an apostrophe at the end of the base; it is harmless before "~".
        name += suffix;
        if (!is_taken(taken, name)) return name;
    }
}
