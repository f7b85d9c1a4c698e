/*
 * Cuts the tail first; an all-blank text is settled there, so the search for the front is sure to
 * find a byte.
 */
#include "values/text_trim.h"

void qln_trim(std::string& text)
{
    const char* blanks = " \t\n";
    size_t last = text.find_last_not_of(blanks);
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(blanks));
}
