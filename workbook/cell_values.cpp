/*
 * Turns a value given as text into a typed cell. The three public store functions share one
 * routine and differ in how far the text is interpreted: as property language, as a loaded field,
 * or purely as text. That routine resolves variables and quotes where the mode allows, has the
 * text classified, and then settles the cell's format and where its text is kept. Ordinary text
 * goes to the shared-string table or, for rows that will spill, stays in the cell. Numbers, dates
 * and formulas are kept in the cell itself.
 */
#include "workbook/cell_values.h"

#include "workbook/template_package.h"

#include "workbook/book_text.h"
#include "workbook/number_formats.h"
#include "workbook/cell_names.h"
#include "workbook/debug_log.h"
#include "workbook/style_records.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Days from 1970-01-01 of a proleptic Gregorian date.
long days_from_civil(long y, long m, long d)
{
    // January and February are counted with the year before, so a leap day is the last day of its
    // counting year and needs no special case. For 1970-01-01 this gives year 1969, era 4, year
    // 369 of the era and day 306, which add up to 719468, so the result is 0.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_days(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Reads 1..max digits at `pos`; -1 when there are none or more.
long read_digits(std::string_view text, size_t& pos, size_t min, size_t max)
{
    size_t start = pos;
    long n = 0;
    while (pos < text.size() && digit(text[pos])) {
        n = n * 10 + (text[pos] - '0');
        ++pos;
        // Stops at the first digit too many, so the number stays small however long the run of
        // digits is.
        if (pos - start > max) {
            return -1;
        }
    }
    return pos - start < min ? -1 : n;
}

// A whole or decimal number with optional sign and thousands commas; the normalised
// text goes to `out`. Returns CELL_INTEGER, CELL_DECIMAL or -1.
int parse_number(std::string_view text, std::string& out)
{
    // Longer digit strings, such as long codes, are not taken as numbers and so keep all their
    // digits as text.
    if (text.empty() || text.size() > 19) {
        return -1;
    }
    // Plain digits without a leading zero are already their own text.
    if (text[0] >= '1' && text[0] <= '9' && text.size() < 19 &&
        text.find_first_not_of("0123456789") == std::string_view::npos) {
        out.assign(text);
        return CELL_INTEGER;
    }
    // What the short way above leaves is rebuilt from its parts, so "+5" becomes "5", "007"
    // becomes "7" and "1,234" becomes "1234".
    size_t pos = 0;
    std::string sign;
    if (text[0] == '+' || text[0] == '-') {
        if (text[0] == '-') {
            sign = "-";
        }
        pos = 1;
    }
    std::string whole, fraction;
    bool point = false, comma = false;
    size_t since_comma = 0;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (digit(c)) {
            (point ? fraction : whole).push_back(c);
            ++since_comma;
        } else if (c == ',' && !point) {
            // A comma must follow one to three digits and be followed by exactly three.
            if (whole.empty() || (comma && since_comma != 3) || (!comma && since_comma > 3)) {
                return -1;
            }
            comma = true;
            since_comma = 0;
        } else if (c == '.' && !point) {
            point = true;
            if (comma && since_comma != 3) {
                return -1;
            }
            // The last group has been checked, and the digit count runs on into the fraction. Left
            // set, the flag would make the test after the loop refuse "1,234.5".
            comma = false;
        } else {
            return -1;
        }
    }
    if (comma && since_comma != 3) {
        return -1;
    }
    // A sign, a point, or both without any digit is not a number.
    if (whole.empty() && fraction.empty()) {
        return -1;
    }
    if (!point) {
        errno = 0;
        long long n = std::strtoll((sign + whole).c_str(), nullptr, 10);
        if (errno == ERANGE) {
            return -1;
        }
        out = std::to_string(n);
        return CELL_INTEGER;
    }
    double v = std::strtod((sign + (whole.empty() ? "0" : whole) + "." + fraction).c_str(), nullptr);
    char buffer[64];
    // Printed with as many decimals as were typed, so "1.50" keeps its final zero and ".5" becomes
    // "0.5".
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(fraction.size()), v);
    out = buffer;
    return CELL_DECIMAL;
}

// Stores whole days and the day fraction "%lf". Parts of 60 and the hour 24 can make a
// full day of seconds, which moves into the days so the fraction stays below 1.
void set_day_time(bkt_typed& typed, long days, long seconds)
{
    // 86400 seconds become one more day and the fraction "0.000000", while 43200 give "0.500000".
    // The largest remainder, 86399, prints as "0.999988", so six decimals cannot round it up to 1.
    days += seconds / 86400;
    seconds %= 86400;
    // to_chars rounds exactly as printf does, without printf's cost on every date cell.
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(seconds) / 86400.0,
                             std::chars_format::fixed, 6).ptr;
    typed.whole = static_cast<int>(days);
    typed.text.assign(buffer, end);
}

// "h:mm" or "h:mm:ss" from `pos` to the end, hours of up to `max_hour_digits`.
// Returns CELL_TIME, CELL_TIME_SECONDS or -1, with hours, minutes and seconds.
int parse_time(std::string_view text, size_t pos, size_t max_hour_digits, long& h, long& m, long& s)
{
    h = read_digits(text, pos, 1, max_hour_digits);
    if (h < 0 || pos >= text.size() || text[pos] != ':') {
        return -1;
    }
    ++pos;
    m = read_digits(text, pos, 2, 2);
    // 60 is accepted for minutes, and below for seconds too. The sum of seconds carries it over,
    // so "10:60" comes out as 11:00.
    if (m < 0 || m > 60) {
        return -1;
    }
    s = 0;
    if (pos == text.size()) {
        return CELL_TIME;
    }
    if (text[pos] != ':') {
        return -1;
    }
    ++pos;
    s = read_digits(text, pos, 2, 2);
    if (s < 0 || s > 60 || pos != text.size()) {
        return -1;
    }
    return CELL_TIME_SECONDS;
}

// Seconds of the day for a date-time: parts out of range count as 0.
long day_seconds(long h, long m, long s)
{
    // Hour 24 is kept and moves to the next day: "1900/01/01 24:00" has serial 1 and ends as day 2
    // with fraction 0. Hours from 25 to 99 leave only the minutes and seconds.
    return (h < 25 ? h : 0) * 3600 + (m <= 60 ? m : 0) * 60 + (s <= 60 ? s : 0);
}

bool classify_date(std::string_view text, bkt_typed& typed)
{
    size_t pos = 0;
    long y = read_digits(text, pos, 4, 4);
    if (y < 0 || pos >= text.size() || (text[pos] != '/' && text[pos] != '-')) {
        return false;
    }
    ++pos;
    long mo = read_digits(text, pos, 1, 2);
    if (mo < 0 || pos >= text.size() || (text[pos] != '/' && text[pos] != '-')) {
        return false;
    }
    ++pos;
    long d = read_digits(text, pos, 1, 2);
    // The month is tested before month_days is called, because that function uses it as an index
    // into its table.
    if (d < 0 || mo < 1 || mo > 12 || d < 1 || d > month_days(static_cast<int>(y), static_cast<int>(mo))) {
        return false;
    }
    int serial = bkt_serial_day(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d));
    // Dates before 1900 have no serial number, so such a value is left as text.
    if (serial < 0) {
        return false;
    }
    if (pos == text.size()) {
        typed.type = CELL_DATE;
        typed.whole = serial;
        return true;
    }
    if (text[pos] != ' ') {
        return false;
    }
    long h, m, s;
    if (parse_time(text, pos + 1, 2, h, m, s) < 0) {
        return false;
    }
    typed.type = CELL_DATETIME;
    set_day_time(typed, serial, day_seconds(h, m, s));
    return true;
}

bool classify_time(std::string_view text, bkt_typed& typed)
{
    long h, m, s;
    int type = parse_time(text, 0, 7, h, m, s);
    if (type < 0) {
        return false;
    }
    long days = 0;
    // Longer times are durations. "49:30" becomes 2 days and 1:30, which is 5400 seconds or
    // "0.062500". Hour 24 is left as it is, since set_day_time carries it.
    if (h >= 25) {
        days = h / 24;
        h %= 24;
    }
    typed.type = static_cast<unsigned char>(type);
    set_day_time(typed, days, h * 3600 + m * 60 + s);
    return true;
}

bool classify_percent(std::string_view text, bkt_typed& typed)
{
    if (text.size() < 2 || text.back() != '%') {
        return false;
    }
    // Four leading digits rule a percentage out, so "1234%" stays text, while "1,234%" is read as
    // "12.340000".
    if (text.size() >= 4 && digit(text[0]) && digit(text[1]) && digit(text[2]) && digit(text[3])) {
        return false;
    }
    std::string number;
    if (parse_number(text.substr(0, text.size() - 1), number) < 0) {
        return false;
    }
    char buffer[64];
    // The cell holds the ratio, not the number shown: "12.5%" is stored as "0.125000".
    std::snprintf(buffer, sizeof buffer, "%.6f", std::strtod(number.c_str(), nullptr) / 100.0);
    typed.type = CELL_PERCENT;
    typed.text = buffer;
    return true;
}

// "$SYSDATE", "$SYSDATETIME", environment and book variables; "\$" escapes the dollar.
void substitute(XLS_BOOK* book, std::string& value)
{
    if (value.rfind("\\$", 0) == 0) {
        // Only the backslash goes. Returning here keeps the text from being looked up as a
        // variable.
        value.erase(0, 1);
        return;
    }
    if (value.empty() || value[0] != '$') {
        return;
    }
    if (value == "$SYSDATETIME") {
        value = bkt_local_time_text();
        return;
    }
    if (value == "$SYSDATE") {
        value = bkt_local_time_text().substr(0, 10);
        return;
    }
    if (value.size() <= 81) {
        // The environment is asked before the book's variables, so it wins when both know the
        // name. A name known to neither leaves the value unchanged, dollar included.
        if (const char* env = std::getenv(value.c_str() + 1)) {
            value = bkt_to_utf8(book->model->charset, env);
            return;
        }
    }
    std::string name = value.substr(1);
    bkt_strip_quotes(name);
    for (const auto& [key, text] : book->model->variables) {
        if (bkt_same_word(key, name)) {
            value = text;
            return;
        }
    }
}

// Cuts a value of more than 32767 characters after the 32765th.
void cut_long_value(std::string& value)
{
    // A text has no more characters than bytes, so the byte length settles most cases without
    // counting characters.
    if (value.size() <= 32766 || bkt_utf8_chars(value) <= 32767) {
        return;
    }
    size_t pos = 0;
    for (int n = 0; n < 32765; ++n) {
        pos += bkt_utf8_length(static_cast<unsigned char>(value[pos]));
    }
    // The cut takes the closing quote off. It is put back so that bkt_strip_quotes, which runs
    // next in store_value, still finds a pair.
    bool quoted = value[0] == '"';
    value.resize(pos);
    if (quoted) {
        value.push_back('"');
    }
}

// "\n" becomes CR LF, "\\" one backslash; true when a line break was made.
bool expand_line_breaks(std::string& text)
{
    if (text.find('\\') == std::string::npos) {
        return false;
    }
    std::string out;
    bool breaks = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            breaks = true;
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            // Both backslashes are consumed here, so an "n" after them is an ordinary letter and
            // makes no line break. A backslash before any other character is kept.
            out.push_back('\\');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    text = std::move(out);
    return breaks;
}

const bkt_xf& xf_of(const bkt_model& model, int xf) { return model.xfs[xf < 0 ? XF_GENERAL : xf]; }

// A cell format like the cell's own with one change, interned.
template <typename Change>
int derive_xf(XLS_BOOK* book, bkt_cell& cell, Change change)
{
    // Works on a copy, because the record in the model may be shared by other cells. If interning
    // fails, the cell keeps the format it had and the negative code is returned.
    bkt_xf xf = xf_of(*book->model, cell.xf);
    change(xf);
    int index = bkt_intern_xf(book, xf);
    if (index >= 0) {
        cell.xf = index;
    }
    return index < 0 ? index : 0;
}

// Date and time cells without their own number format get the book's.
int give_date_format(XLS_BOOK* book, bkt_cell& cell)
{
    if (cell.xf <= -2) {
        return 0;  // a template cell shows its value in the template's format
    }
    if (cell.xf < 0) {
        // The book's own formats follow a template's, so its cells get them too.
        switch (cell.type) {
        case CELL_DATE: cell.xf = XF_DATE; break;
        case CELL_DATETIME: cell.xf = XF_DATETIME; break;
        case CELL_TIME: cell.xf = XF_TIME; break;
        default: cell.xf = XF_ELAPSED; break;
        }
        return 0;
    }
    const bkt_xf& xf = book->model->xfs[cell.xf];
    // A format that already names a number format is the user's choice and stays. Otherwise only
    // the number format is added, so the cell's other settings survive.
    if (xf.numfmt >= 0 || xf.builtin != 0) {
        return 0;
    }
    int builtin = cell.type == CELL_DATE ? 14 : cell.type == CELL_DATETIME ? 22 : 20;
    return derive_xf(book, cell, [builtin](bkt_xf& x) { x.builtin = builtin; });
}

int add_shared_string(XLS_BOOK* book, bkt_cell& cell, std::string text)
{
    bkt_model& model = *book->model;
    // With UNIQUE_SST equal texts share one entry. Without it each store appends, so two cells
    // holding "A" use two entries.
    if (book->unique_sst == XLS_FLAG_ON) {
        auto found = model.sst_index.find(text);
        if (found != model.sst_index.end()) {
            cell.whole = found->second;
            cell.type = CELL_SHARED;
            return 0;
        }
        // The index is the size before the append, and the text is copied here because the entry
        // below takes the original by move.
        model.sst_index.emplace(text, static_cast<int>(model.sst.size()));
    }
    cell.whole = static_cast<int>(model.sst.size());
    cell.type = CELL_SHARED;
    model.sst.push_back(bkt_sst_entry{std::move(text), {}});
    return 0;
}

int add_rich_string(XLS_BOOK* book, bkt_cell& cell, const std::string& text, const XLS_SST_STYLE& rich)
{
    bkt_sst_entry entry;
    entry.text = text;
    // The field may be filled to its last byte without a terminator, so the length is bounded by
    // its size.
    std::string_view delimiter(rich.delimiter, strnlen(rich.delimiter, sizeof rich.delimiter));
    size_t pos = 0;
    int piece = 0, run = 0;
    while (true) {
        // Searching for an empty delimiter would match at the same place forever. Without one the
        // whole text is a single unformatted piece.
        size_t next = delimiter.empty() ? std::string::npos : text.find(delimiter, pos);
        std::string part = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        bkt_run r{};
        // Delimiters switch formatting on and off. With "|" as delimiter, "a|b|c" gives a plain
        // "a", "b" in the first run's format and a plain "c". Once the formats are used up, the
        // remaining pieces are plain.
        if (piece % 2 == 1 && run < rich.run_count && run < XLS_SST_RUNS) {
            r.format = rich.runs[run++];
        }
        r.text = std::move(part);
        // An empty piece makes no run but has already used up its format, so later pieces still
        // get their own.
        if (!r.text.empty()) {
            entry.runs.push_back(std::move(r));
        }
        if (next == std::string::npos) {
            break;
        }
        pos = next + delimiter.size();
        ++piece;
    }
    // Put together again from the runs, so the entry's text no longer holds the delimiters.
    entry.text.clear();
    for (const bkt_run& r : entry.runs) {
        entry.text += r.text;
    }
    cell.whole = static_cast<int>(book->model->sst.size());
    cell.type = CELL_SHARED;
    book->model->sst.push_back(std::move(entry));
    book->model->sst_rich = true;
    return 0;
}

// Display width of a value for AUTO_WIDTH: 2.5 per multibyte and 1.25 per single-byte character.
void widen_column(bkt_sheet& sheet, int column, std::string_view text)
{
    double w = 0;
    for (size_t i = 0; i < text.size();) {
        int n = bkt_utf8_length(static_cast<unsigned char>(text[i]));
        w += n > 1 ? 2.5 : 1.25;
        i += n;
    }
    int whole = static_cast<int>(w);
    if (sheet.widths.size() <= static_cast<size_t>(column)) {
        sheet.widths.resize(column + 1, 8.98);
    }
    // A column only ever grows. Ten ASCII characters make 12.5, cut to 12, and the width becomes
    // (12 * 8 + 5) / 8 = 12.625, so another text of the same length changes nothing.
    if (sheet.widths[column] < whole) {
        sheet.widths[column] = (whole * 8 + 5) / 8.0;
        sheet.cols_needed = true;
    }
}

// Rows that will spill keep their text in the cell: a shared-string table would hold every
// text of a large sheet in memory until the book is saved.
bool spilling_row(const XLS_BOOK* book, int row) { return book->row_spill_start > 0 && row >= book->row_spill_start; }

int store_text(XLS_BOOK* book, int row, bkt_cell& cell, std::string text, XLS_SST_STYLE* rich, bool literal)
{
    // Loaded text holds real line breaks and is only searched for them. In the property language
    // they are written as escapes and are made here.
    bool breaks = literal ? text.find('\n') != std::string::npos : expand_line_breaks(text);
    if (breaks) {
        int rc = derive_xf(book, cell, [](bkt_xf& x) { x.flags |= 0x02; });
        if (rc != 0) {
            return rc;
        }
    }
    // Comes before the spill test, because an inline cell has only its text and no place for runs.
    if (rich != nullptr) {
        return add_rich_string(book, cell, text, *rich);
    }
    if (spilling_row(book, row)) {
        cell.type = CELL_INLINE;
        cell.text = std::move(text);
        return 0;
    }
    return add_shared_string(book, cell, std::move(text));
}

}  // namespace

int bkt_serial_day(int year, int month, int day)
{
    if (year < 1900) {
        return -1;
    }
    // 1899-12-31 is day 0, which makes 1900-01-01 day 1. 28 February 1900 is 59, and 1 March,
    // counted as 60, is moved to 61.
    long serial = days_from_civil(year, month, day) - days_from_civil(1899, 12, 31);
    if (serial >= 60) {
        ++serial;  // the 1900 system counts a 29 February 1900
    }
    return static_cast<int>(serial);
}

bkt_typed bkt_classify_value(std::string_view value)
{
    bkt_typed typed;
    // The leading apostrophe forces text and is not part of it: "'123" is stored as the text
    // "123", not as a number.
    if (!value.empty() && value[0] == '\'') {
        typed.text = std::string(value.substr(1));
        return typed;
    }
    if (!value.empty() && value[0] == '=') {
        typed.type = CELL_FORMULA;
        typed.text = std::string(value.substr(1));
        return typed;
    }
    int number = parse_number(value, typed.text);
    if (number > 0) {
        typed.type = static_cast<unsigned char>(number);
        return typed;
    }
    // Each classifier accepts only a complete match, so a value such as "2024/02/30" falls through
    // all of them and ends as text.
    if (classify_percent(value, typed) || classify_date(value, typed) || classify_time(value, typed)) {
        return typed;
    }
    typed = bkt_typed{};
    typed.text = std::string(value);
    return typed;
}

bkt_cell& bkt_touch_cell(bkt_sheet& sheet, int row, int column)
{
    sheet.rows.resize(row + 1);
    sheet.used_rows = std::max(sheet.used_rows, row + 1);
    bkt_row& r = sheet.rows[row];
    if (r.cells.size() <= static_cast<size_t>(column)) {
        // Room for 10 cells first, then doubled: rows as wide as a table's 1000
        // columns must not be copied again every few cells.
        size_t room = r.cells.capacity();
        while (room <= static_cast<size_t>(column)) {
            room = room == 0 ? 10 : room * 2;
        }
        r.cells.reserve(std::min<size_t>(room, BKT_MAX_COLUMNS + 1));
        r.cells.resize(column + 1);
    }
    // Both used counts are one past the last index, so column 4 makes it at least 5.
    r.used = std::max(r.used, column + 1);
    return r.cells[column];
}

namespace {

// How a value text is read: in the property language, as a loaded field taken as it
// stands (no variables, quotes, formulas or escapes; numbers and dates recognised), or
// as text whatever it looks like.
enum class value_mode { property, literal, text };

int store_value(XLS_BOOK* book, int row, int column, std::string value, XLS_SST_STYLE* rich, value_mode mode)
{
    bool literal = mode != value_mode::property;
    // Measured in bytes on the text as passed in, before variables are replaced or anything is
    // cut.
    if (value.size() > XLS_CELL_LEN) {
        return bkt_fail(book, BKT_API_OVERFLOW, 3009, {std::to_string(XLS_CELL_LEN), "XLS_CELL_LEN"});
    }
    // Comparing 14 bytes takes in the terminator after the 13 letters, so a longer mark does not
    // match. Rich text is refused with UNIQUE_SST on, since that index knows entries by their text
    // alone and not by their runs.
    if (rich != nullptr && (std::strncmp(rich->mark, "XLS_SST_STYLE", 14) != 0 || book->unique_sst == XLS_FLAG_ON)) {
        return -3;
    }
    bkt_model& model = *book->model;
    bkt_sheet& sheet = model.sheets[book->sheet_index];
    if (!literal) {
        // Done while the quotes are still on, so a quoted "$SYSDATE" is not replaced and is stored
        // as that word. Text put in for a variable goes through the later steps like typed text.
        substitute(book, value);
    }
    cut_long_value(value);
    if (!literal) {
        // Quotes do not force text: once they are off, a quoted 123 is classified as a number.
        bkt_strip_quotes(value);
    }
    // The bounds are tested first, so looking for a template formula neither creates a cell nor
    // reads outside the row. The refusal leaves the cell as it was.
    if (book->template_mode == XLS_FLAG_ON && row < static_cast<int>(sheet.rows.size()) &&
        column < static_cast<int>(sheet.rows[row].cells.size()) && bkt_template_formula(sheet.rows[row].cells[column])) {
        return bkt_fail(book, -3, 3203, {bkt_cell_text(row, column)});
    }
    bkt_cell& cell = bkt_touch_cell(sheet, row, column);
    book->row = row;
    book->column = column;
    if (value.empty()) {
        // An empty value clears the content but leaves the cell's format alone.
        cell.type = CELL_EMPTY;
        cell.text.clear();
        return 0;
    }
    bool as_text = cell.type == CELL_TEXT || (cell.xf >= 0 && model.xfs[cell.xf].numfmt < 0 &&
                                              model.xfs[cell.xf].builtin == NUMFMT_TEXT);
    // A cell already set to text is not classified, so "007" and "=A1" are kept exactly as given.
    if (as_text) {
        cell.type = CELL_TEXT;
        cell.text = std::move(value);
        return 0;
    }
    // Loaded fields starting with "=" or an apostrophe must skip the classifier, which would make
    // a formula of the one and drop the first character of the other.
    bool plain_text = mode == value_mode::text || (literal && (value[0] == '=' || value[0] == '\''));
    bkt_typed typed = plain_text ? bkt_typed{CELL_TEXT, 0, value} : bkt_classify_value(value);
    cell.type = typed.type;
    cell.whole = typed.whole;
    int rc = 0;
    switch (typed.type) {
    case CELL_TEXT:
        if (book->auto_width == XLS_FLAG_ON) {
            widen_column(sheet, column, typed.text);
        }
        // Returns at once because store_text sets the cell's type and text itself. The assignment
        // after the switch would overwrite them.
        return store_text(book, row, cell, std::move(typed.text), rich, literal);
    case CELL_DATE:
    case CELL_DATETIME:
        if (book->auto_width == XLS_FLAG_ON) {
            // Measured on the value as entered, since the classified text of a date is empty and
            // that of a date-time holds only the day fraction.
            widen_column(sheet, column, value);
        }
        rc = give_date_format(book, cell);
        break;
    case CELL_TIME:
    case CELL_TIME_SECONDS:
        rc = give_date_format(book, cell);
        break;
    case CELL_PERCENT:
        if (cell.xf < 0) {
            cell.xf = XF_PERCENT;
        }
        break;
    case CELL_INTEGER:
    case CELL_DECIMAL:
        if (book->auto_width == XLS_FLAG_ON) {
            widen_column(sheet, column, typed.text);
        }
        break;
    default:
        break;
    }
    cell.text = std::move(typed.text);
    return rc;
}

}  // namespace

int bkt_store_value(XLS_BOOK* book, int row, int column, std::string value, XLS_SST_STYLE* rich)
{
    return store_value(book, row, column, std::move(value), rich, value_mode::property);
}

int bkt_store_literal(XLS_BOOK* book, int row, int column, std::string value)
{
    return store_value(book, row, column, std::move(value), nullptr, value_mode::literal);
}

int bkt_store_text(XLS_BOOK* book, int row, int column, std::string text)
{
    return store_value(book, row, column, std::move(text), nullptr, value_mode::text);
}

int bkt_put_cell(XLS_BOOK* book, const std::string& name, std::string value, XLS_SST_STYLE* rich)
{
    int row, column;
    // A name that does not parse is reported before any cell or the book's current position is
    // touched.
    if (bkt_parse_cell(name, row, column) != 0) {
        return bkt_fail(book, -3, 2300, {name});
    }
    return bkt_store_value(book, row, column, std::move(value), rich);
}
