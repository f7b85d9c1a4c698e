/*
 * Edits quoted text in place. Upper-casing walks the text by whole characters and lets skip_quoted
 * jump over each quoted string, so quote bytes inside multibyte characters are not taken for
 * quotes.
 */
#include "values/text_quotes.h"

#include "values/charset_lead.h"

namespace {

bool strip_enclosing(std::string& text, char quote)
{
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (text.size() < 2 || text.front() != quote || text.back() != quote) return false;
    text.erase(text.size() - 1);
    text.erase(0, 1);
    return true;
}

// Position just past the quoted string that starts at pos, or npos when it is not
// closed. Inside single quotes a doubled quote stands for one.
size_t skip_quoted(int code, const std::string& text, size_t pos)
{
    char quote = text[pos];
    for (size_t i = pos + 1; i < text.size();) {
        size_t n = qln_char_size(code, text, i);
        if (n == 1 && text[i] == quote) {
            // In 'a''b' the quotes at 2 and 3 are stepped over together, and the one at 5 closes
            // the string, giving 6. Double quotes have no such pair.
            if (quote == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        i += n;
    }
    return std::string::npos;
}

}  // namespace

int qln_strip_double_quotes(std::string& text) { return strip_enclosing(text, '"') ? 1 : 0; }

int qln_strip_single_quotes(std::string& text)
{
    strip_enclosing(text, '\'');
    return 0;
}

int qln_upper_outside_quotes(int code, std::string& text)
{
    for (size_t pos = 0; pos < text.size();) {
        char c = text[pos];
        size_t n = qln_char_size(code, text, pos);
        if (n == 1 && (c == '\'' || c == '"')) {
            pos = skip_quoted(code, text, pos);
            // Letters converted before the open quote stay converted.
            if (pos == std::string::npos) return -1;
            continue;
        }
        if (n == 1 && c >= 'a' && c <= 'z') text[pos] = static_cast<char>(c - 'a' + 'A');
        pos += n;
    }
    return 0;
}
