// Puts the rows of UTF-8 CSV files (quoted fields, the first line the column names) into
// one book with libxlsxwriter in its constant-memory mode, a sheet per file: numbers as
// numbers, dates and date-times as dates, everything else as text. The baseline that the
// Excel output of the same rows is timed against.
//   csv_to_xlsxwriter OUT.xlsx IN.csv...
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The next record's fields; false at the end of the file.
bool read_record(FILE* in, std::vector<std::string>& fields)
{
    fields.clear();
    std::string field;
    bool quoted = false, any = false;
    for (int c; (c = std::fgetc(in)) != EOF;) {
        any = true;
        if (quoted) {
            if (c != '"') {
                field.push_back(static_cast<char>(c));
                continue;
            }
            int next = std::fgetc(in);
            if (next == '"') {
                field.push_back('"');
                continue;
            }
            quoted = false;
            if (next == EOF) break;
            c = next;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c == '\n') {
            fields.push_back(field);
            return true;
        } else if (c != '\r') {
            field.push_back(static_cast<char>(c));
        }
    }
    if (any) fields.push_back(field);
    return any;
}

bool as_number(const std::string& text, double* value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// "YYYY/MM/DD" or "YYYY-MM-DD", with " HH:MM:SS" or not.
bool as_date(const std::string& text, lxw_datetime* when)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char a = 0, b = 0;
    int n = std::sscanf(text.c_str(), "%4d%c%2d%c%2d %2d:%2d:%2d", &y, &a, &mo, &b, &d, &h, &mi, &s);
    if ((n != 5 && n != 8) || a != b || (a != '/' && a != '-')) return false;
    *when = lxw_datetime{y, mo, d, h, mi, static_cast<double>(s)};
    return true;
}

// One CSV file into a new sheet; false when the file cannot be read.
bool put_sheet(lxw_workbook* book, lxw_format* date, const char* path)
{
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        std::perror(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    std::vector<std::string> fields;
    for (lxw_row_t row = 0; read_record(in, fields); ++row) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string& f = fields[i];
            const auto column = static_cast<lxw_col_t>(i);
            double number = 0;
            lxw_datetime when{};
            if (f.empty()) continue;
            if (row > 0 && as_number(f, &number)) {
                worksheet_write_number(sheet, row, column, number, nullptr);
            } else if (row > 0 && as_date(f, &when)) {
                worksheet_write_datetime(sheet, row, column, &when, date);
            } else {
                worksheet_write_string(sheet, row, column, f.c_str(), nullptr);
            }
        }
    }
    std::fclose(in);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: csv_to_xlsxwriter OUT.xlsx IN.csv...\n");
        return 2;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(argv[1], &options);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy/mm/dd hh:mm:ss");
    bool ok = true;
    for (int i = 2; ok && i < argc; ++i) ok = put_sheet(book, date, argv[i]);
    return workbook_close(book) == LXW_NO_ERROR && ok ? 0 : 1;
}
