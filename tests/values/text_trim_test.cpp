#include <gtest/gtest.h>

#include "values/text_trim.h"

TEST(TextTrim, RemovesSpacesTabsAndLineFeedsAtBothEnds)
{
    struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  a b  ", "a b"}, {"\t\na\n\t", "a"}, {"a", "a"}, {" \t\n ", ""}, {"", ""},
        {"\ra\r", "\ra\r"},                     // carriage returns are not blanks here
        {"\x82\xA0 ", "\x82\xA0"},              // a trailing blank after a double-byte character
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        qln_trim(text);
        EXPECT_EQ(text, c.trimmed) << "[" << c.text << "]";
    }
}
