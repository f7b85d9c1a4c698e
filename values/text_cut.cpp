/*
 * Steps through a text with qln_char_size, adding up sizes until the end, a byte limit or a
 * character count stops it. The fit functions only measure; the cut functions resize the string to
 * that measure.
 */
#include "values/text_cut.h"

#include "values/charset_lead.h"

size_t qln_char_count(int code, std::string_view text)
{
    size_t n = 0;
    for (size_t pos = 0; pos < text.size(); pos += qln_char_size(code, text, pos)) ++n;
    return n;
}

size_t qln_fit_bytes(int code, std::string_view text, size_t limit)
{
    if (text.size() <= limit) return text.size();
    size_t pos = 0;
    // No end check is needed, since the text is longer than limit. With two-byte characters, 6
    // bytes and limit 5, pos goes 0, 2, 4 and 4 is returned.
    for (;;) {
        size_t next = pos + qln_char_size(code, text, pos);
        if (next > limit) return pos;
        pos = next;
    }
}

int qln_cut_bytes(int code, std::string& text, size_t limit)
{
    size_t keep = qln_fit_bytes(code, text, limit);
    if (keep == text.size()) return 0;
    text.resize(keep);
    return 1;
}

size_t qln_fit_chars(int code, std::string_view text, size_t count)
{
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n) pos += qln_char_size(code, text, pos);
    return pos;
}

int qln_cut_chars(int code, std::string& text, size_t count)
{
    size_t keep = qln_fit_chars(code, text, count);
    if (keep == text.size()) return 0;
    text.resize(keep);
    return 1;
}
