// The checks shared by the property table's rows.
#include "workbook/book_text.h"
#include "workbook/property_functions.h"
#include "workbook/style_records.h"

#include <cstdlib>

int bkt_check_none(bkt_item&)
{
    return 0;
}

int bkt_check_text(bkt_item& item)
{
    // This limit is tested first and returns without calling bkt_fail; the shorter one below also
    // reports the value.
    if (item.value.size() >= 4000) {
        return -9;
    }
    if (item.value.size() >= XLS_PROP_LEN) {
        return bkt_fail(item.book, -9, 6, {item.value});
    }
    return 0;
}

int bkt_check_file(bkt_item& item)
{
    std::string& v = item.value;
    // "report" becomes "report.xlsx" and "a.xlsx" stays. The length is tested after the ending is
    // added.
    if (v.size() < 5 || v.compare(v.size() - 5, 5, ".xlsx") != 0) {
        v += ".xlsx";
    }
    if (v.size() > XLS_PATH_LEN) {
        return bkt_fail(item.book, -9, 5);
    }
    return 0;
}

int bkt_check_color(bkt_item& item)
{
    // The parsed color is dropped; the apply function parses the value again.
    bkt_color color;
    if (bkt_parse_color(item.value, color) != 0) {
        return bkt_fail(item.book, -3, 2401, {item.value});
    }
    return 0;
}

int bkt_check_number(bkt_item& item)
{
    const char* text = item.value.c_str();
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // The whole text must be a number; v != v catches NaN.
    if (item.value.empty() || end == text || *end != '\0' || v != v) {
        return bkt_fail(item.book, -3, 2302, {item.value});
    }
    item.dvalue = v;
    // Clamped because converting a double outside the range of int is undefined; 3e9 gives
    // 2000000000.
    item.ivalue = v > 2e9 ? 2000000000 : v < -2e9 ? -2000000000 : static_cast<int>(v);
    return 0;
}

int bkt_check_switch(bkt_item& item)
{
    // Any other word means off, not an error.
    bool on = bkt_same_word("TRUE", item.value) || item.value == "する";
    item.ivalue = on ? XLS_FLAG_ON : XLS_FLAG_OFF;
    return 0;
}
