/*
 * Turns a format word into a kind number, a decimal count and a format code. A word is first
 * looked up in a table of fixed formats; if it is not there, it is split into a known prefix and a
 * count of decimals, and the code is built from the two. The codes are already escaped for an XML
 * attribute, so they must not be escaped again. The kind numbers also decide what counts as a date
 * or time, so the table and the ranges tested at the end have to agree. The tables are constant
 * and no state is kept between calls.
 */
#include "workbook/number_formats.h"

#include "workbook/book_text.h"

#include <string>

namespace {

// Several words may share a kind, as the two words of 106 do, and then they carry the same code.
// Semicolons in a code part the sections for positive, negative, zero and text values. The doubled
// backslashes are C++ spelling: the format holds one, which makes the next character literal.
struct format_row {
    const char* word;
    int kind;
    const char* code;
};

// Kinds with a decimal count are built in decimal_format().
const format_row formats[] = {
    {"数値", 100, "0 "},
    {"赤括弧数値", 103, "0_);[Red]\\(0\\)"},
    {"赤括弧数値カンマ", 104, "#,##0_);[Red]\\(#,##0\\)"},
    {"赤数値", 105, "0;[Red]0"},
    {"赤マイナス", 106, "0 ;[Red]\\-0\\ "},
    {"マイナス赤数値", 106, "0 ;[Red]\\-0\\ "},
    {"△数値", 107, "0;&quot;△ &quot;0"},
    {"△数値カンマ", 108, "#,##0;&quot;△ &quot;#,##0"},
    {"▲数値", 109, "0;&quot;▲ &quot;0"},
    {"▲数値カンマ", 110, "#,##0;&quot;▲ &quot;#,##0"},
    {"括弧数値", 101, "0_);\\(0\\)"},
    {"括弧数値カンマ", 102, "#,##0_);\\(#,##0\\)"},
    {"円", 201, "&quot;\\&quot;#,##0;&quot;\\&quot;\\-#,##0"},
    {"記号円", 202, "&quot;\\&quot;#,##0;&quot;\\&quot;\\-#,##0"},
    {"赤円", 203, "&quot;\\&quot;#,##0;[Red]&quot;\\&quot;\\-#,##0"},
    {"赤円符号無", 204, "&quot;\\&quot;#,##0;[Red]&quot;\\&quot;#,##0"},
    {"括弧円", 205, "&quot;\\&quot;#,##0_);\\(&quot;\\&quot;#,##0\\)"},
    {"赤括弧円", 206, "&quot;\\&quot;#,##0_);[Red]\\(&quot;\\&quot;#,##0\\)"},
    {"空円", 209, "#,## ;-#,## "},
    {"会計", 210, "_ * #,###,##0 _ ;_ * \\-#,###,##0 _ ;_ * &quot;-&quot;??_ ;_ @_ "},
    {"日付", 302, "yyyy/m/d;@"},
    {"YYYYMMDD", 302, "yyyy/m/d;@"},
    {"日時", 303, "yyyy/m/d\\ h:mm;@"},
    {"日付時刻AMPM", 304, "[$-409]yyyy/m/d\\ h:mm\\ AM/PM;@"},
    {"MMDD", 306, "m/d;@"},
    {"MDYY", 307, "m/d/yy;@"},
    {"MMDDYY", 308, "mm/dd/yy;@"},
    {"DMMM", 309, "[$-409]d\\-mmm;@"},
    {"DMMMYY", 310, "[$-409]d\\-mmm\\-yy;@"},
    {"DDMMMYY", 311, "[$-409]dd\\-mmm\\-yy;@"},
    {"MMMYY", 312, "[$-409]mmm\\-yy;@"},
    {"MMMMYY", 313, "[$-409]mmmm\\-yy;@"},
    {"MMMMM", 314, "[$-409]mmmmm;@"},
    {"MMMMMYY", 315, "[$-409]mmmmm\\-yy;@"},
    {"D", 319, "d"},
    {"DDD", 321, "ddd"},
    {"曜日", 322, "[$-411]ddd"},
    {"月日", 331, "m&quot;月&quot;d&quot;日&quot;;@"},
    {"年月", 334, "yyyy&quot;年&quot;m&quot;月&quot;;@"},
    {"年月日", 335, "yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;;@"},
    {"西暦", 335, "yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;;@"},
    {"英和暦", 336, "[$-411]ge\\.m\\.d;@"},
    {"和暦", 338, "[$-411]ggge&quot;年&quot;m&quot;月&quot;d&quot;日&quot;;@"},
    {"HHMI", 401, "h:mm;@"},
    {"時刻", 402, "h&quot;時&quot;mm&quot;分&quot;;@"},
    {"時分AMPM", 403, "[$-409]h:mm\\ AM/PM;@"},
    {"HHMISS", 404, "h:mm:ss;@"},
    {"時分秒", 405, "h&quot;時&quot;mm&quot;分&quot;ss&quot;秒&quot;;@"},
    {"時分秒AMPM", 406, "[$-409]h:mm:ss\\ AM/PM;@"},
    {"電話番号", 510, "[&lt;=99999999]####\\-####;\\(00\\)\\ ####\\-####"},
    {"郵便番号", 511, "[&lt;=999]000;[&lt;=9999]000\\-00;000\\-0000"},
    {"正負記号", 512, "&quot;△&quot;\\ #,##0;&quot;▲&quot;\\ #,##0"},
    {"漢数字", 513, "[DBNum1][$-411]General"},
    {"大字", 514, "[DBNum2][$-411]General"},
    {"全角", 515, "[DBNum3][$-411]0"},
    {"全角桁区切り", 516, "[DBNum3][$-411]#,##0"},
    {"標準", NUMFMT_GENERAL, ""},
    {"文字列", NUMFMT_TEXT, ""},
};

// Reads the decimal count after a word: ASCII or full-width digits, none meaning 0.
int read_decimals(std::string_view rest, int& decimals)
{
    // An empty rest skips the loop and succeeds with 0.
    decimals = 0;
    size_t i = 0;
    while (i < rest.size()) {
        // Plain char may be signed, and then the bytes of full-width digits would be negative and
        // fail the comparisons below.
        unsigned char c = static_cast<unsigned char>(rest[i]);
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
            i += 1;
        } else if (rest.substr(i, 2) == "\xEF\xBC" && i + 2 < rest.size()) {
            // Full-width digits U+FF10..U+FF19 are EF BC 90..99.
            unsigned char last = static_cast<unsigned char>(rest[i + 2]);
            // The bytes EF BC also begin full-width letters and signs, which are refused here. A
            // full-width 1 and 2, EF BC 91 EF BC 92, give 1 and then 1 * 10 + 2 = 12.
            if (last < 0x90 || last > 0x99) {
                return -1;
            }
            digit = last - 0x90;
            i += 3;
        } else {
            return -1;
        }
        decimals = decimals * 10 + digit;
        // Checked after each digit, so a long row of digits stops here before the int can
        // overflow. 30 passes and 31 does not.
        if (decimals > 30) {
            return -1;
        }
    }
    return 0;
}

std::string decimals_text(int n)
{
    // Without decimals the point is left out too; 2 gives ".00".
    return n == 0 ? std::string() : "." + std::string(n, '0');
}

// The words that take a decimal count.
int decimal_format(std::string_view word, bkt_numfmt& format)
{
    // A row with needs_count set lets digits follow the word, though none is also accepted and
    // means 0. The other rows match only when the word ends with them.
    struct prefix_row {
        const char* word;
        int kind;
        bool needs_count;
    };
    static const prefix_row prefixes[] = {
        {"パーセント小数点以下", 501, true}, {"カンマ小数点以下", 111, true},
        {"コンマ小数点以下", 111, true},     {"小数点以下", 113, true},
        {"パーセント", 501, false},          {"カンマ", 111, false},
        {"コンマ", 111, false},
    };
    for (const prefix_row& row : prefixes) {
        std::string_view w = row.word;
        // The comparison is by bytes and exact. A word shorter than the prefix simply fails to
        // match.
        if (word.substr(0, w.size()) != w) {
            continue;
        }
        std::string_view rest = word.substr(w.size());
        if (!row.needs_count && !rest.empty()) {
            continue;
        }
        int n = 0;
        // A prefix followed by something that is no valid count ends the search, and the format
        // has not been touched yet.
        if (read_decimals(rest, n) != 0) {
            return -1;
        }
        format.kind = row.kind;
        format.decimals = n;
        // The percent word with a count of 2 gives "0.00%", and the comma word with 3 gives
        // "#,###,##0.000 " with its closing blank.
        if (row.kind == 501) {
            format.code = "0" + decimals_text(n) + "%";
        } else if (row.kind == 111) {
            format.code = "#,###,##0" + decimals_text(n) + " ";
        } else {
            format.code = "0" + decimals_text(n);
        }
        return 0;
    }
    return -1;
}

}  // namespace

int bkt_parse_number_format(std::string_view word, bkt_numfmt& format)
{
    // Cleared first, so no value of an earlier word survives: fixed formats keep the default
    // decimals, and an unknown word leaves a default format behind.
    format = bkt_numfmt{};
    for (const format_row& row : formats) {
        if (bkt_same_word(row.word, word)) {
            format.kind = row.kind;
            format.code = row.code;
            return 0;
        }
    }
    return decimal_format(word, format);
}

bool bkt_is_date_format(int kind)
{
    // The test takes whole ranges, so numbers between the table's kinds count as dates as well. A
    // new date or time word needs a kind inside one of them.
    return (kind >= 302 && kind <= 338) || (kind >= 401 && kind <= 406);
}
