/*
 * Rewrites a text in place for a quoted field, returning early when there is nothing to replace;
 * otherwise replace_all builds a new string, walking the text character by character.
 */
#include "rows/csv_text.h"

#include "values/charset_lead.h"

namespace {

constexpr char REMOVE_LINE_BREAKS = 0x7F;

// Replaces every whole-character occurrence of `from` by `to`.
std::string replace_all(int charset, const std::string& text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            out.append(to);
            i += from.size();
            continue;
        }
        // Stepping by whole characters keeps a trail byte that equals a searched byte from
        // matching. A size of 0 counts as 1, so the loop always advances.
        size_t n = qln_char_size(charset, text, i);
        n = n == 0 ? 1 : n;
        out.append(text, i, n);
        i += n;
    }
    return out;
}

}  // namespace

void csv_replace_line_breaks(int charset, const char* newline_char, std::string& text)
{
    if (newline_char[0] == '\0' || text.find_first_of("\r\n") == std::string::npos) {
        return;
    }
    std::string_view to = newline_char;
    if (newline_char[0] == REMOVE_LINE_BREAKS && newline_char[1] == '\0') {
        to = {};
    }
    // The pair goes first so that it yields one replacement: with a space, "a\r\nb" becomes "a b",
    // not two spaces.
    text = replace_all(charset, text, "\r\n", to);
    text = replace_all(charset, text, "\r", to);
    text = replace_all(charset, text, "\n", to);
}

void csv_double_quotes(int charset, std::string& text)
{
    if (text.find('"') != std::string::npos) {
        text = replace_all(charset, text, "\"", "\"\"");
    }
}
