// The sixteen-at-a-time looks of rows/csv_scan.h tell the same as a byte-by-byte look,
// whatever the text's length, where its special byte stands, and how much may be read
// around it: bytes beyond the text, read with it, never count.
#include <gtest/gtest.h>

#include <string>

#include "rows/csv_scan.h"

namespace {

bool special(unsigned char c, bool quoting_only)
{
    if (c == '"' || c == '\r' || c == '\n') return true;
    return !quoting_only && (c >= 0x80 || c == 0);
}

bool reference_holds(const std::string& text, bool quoting_only)
{
    for (unsigned char c : text) {
        if (special(c, quoting_only)) return true;
    }
    return false;
}

// Any byte below 14, or what `special` finds.
bool reference_unended(const std::string& text, bool unconverted)
{
    for (unsigned char c : text) {
        if (c < 14 || special(c, unconverted)) return true;
    }
    return false;
}

TEST(CsvScan, SixteenAtATimeTellsWhatByteByByteTells)
{
    const unsigned char specials[] = {'"', '\r', '\n', 0, 0x80, 0xE9, '\t'};
    for (size_t n = 1; n <= 40; ++n) {
        // The text stands in the middle of a buffer whose other bytes are all special:
        // only reads beyond its bounds could find them.
        for (int at = -1; at < static_cast<int>(n); ++at) {
            for (unsigned char s : specials) {
                std::string buffer(64, '"');
                std::string text(n, 'a');
                for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
                if (at >= 0) text[static_cast<size_t>(at)] = static_cast<char>(s);
                buffer += text;
                buffer += std::string(64, '"');
                const char* t = buffer.data() + 64;
                SCOPED_TRACE("length " + std::to_string(n) + " special " + std::to_string(s) + " at " +
                             std::to_string(at));
                for (size_t readable : {n, n + 64}) {
                    EXPECT_EQ(csv_has_special(t, n, readable), reference_holds(text, false));
                    EXPECT_EQ(csv_has_quoting(t, n, readable), reference_holds(text, true));
                    for (size_t behind : {size_t{0}, size_t{64}}) {
                        char out[128];
                        const bool plain = csv_copy_plain_unended<false>(t, n, readable, behind, out);
                        EXPECT_EQ(plain, !reference_unended(text, false));
                        if (plain) {
                            EXPECT_EQ(std::string(out, n), text);
                        }
                        const bool kept = csv_copy_plain_unended<true>(t, n, readable, behind, out);
                        EXPECT_EQ(kept, !reference_unended(text, true));
                        if (kept) {
                            EXPECT_EQ(std::string(out, n), text);
                        }
                    }
                }
                char out[128];
                const bool plain = csv_copy_plain<false>(t, n, out);
                EXPECT_EQ(plain, !reference_holds(text, false));
                if (plain) {
                    EXPECT_EQ(std::string(out, n), text);
                }
            }
        }
    }
}

}  // namespace
