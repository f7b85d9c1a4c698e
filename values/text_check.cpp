/*
 * Checks text for display and for number characters, answering 0 for yes and -1 for no at the
 * first character that fails.
 */
#include "values/text_check.h"

#include "values/charset_lead.h"

namespace {

bool is_displayable_byte(unsigned char b)
{
    return b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}

bool is_number_byte(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.'; }

}  // namespace

int qln_is_displayable(int code, std::string_view text)
{
    for (size_t pos = 0; pos < text.size();) {
        size_t n = qln_char_size(code, text, pos);
        if (n == 1 && !is_displayable_byte(static_cast<unsigned char>(text[pos]))) return -1;
        pos += n;
    }
    return 0;
}

int qln_is_number(std::string_view text)
{
    // Without this test an empty text would pass the loop. Order is not checked, so "1-2" or a
    // lone space counts as a number.
    if (text.empty()) return -1;
    for (char c : text) {
        if (!is_number_byte(c)) return -1;
    }
    return 0;
}
