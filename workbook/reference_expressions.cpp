/*
 * Replaces the computed column and row parts of cell references by plain letters and numbers.
 * bkt_expand_references cuts the references off the keyword and splits them at colons, expand_one
 * handles the brackets of each piece, and evaluate works out the number inside, asking clmnum or
 * variable for names after a dollar sign. Column numbers count from 1 here, row numbers from 0.
 * The first error ends the expansion and leaves the name as it was.
 */
#include "workbook/reference_expressions.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"

#include <cctype>

namespace {

constexpr size_t MAX_EXPRESSION = 4000;

// Decides which built-in name evaluate knows: CLMNUM in a column part, ROWNUM in a row part. The
// other one is looked up like an ordinary variable.
enum class part { column, row };

// The last used column of the current sheet (1-based) and its last used row less one.
int clmnum(const bkt_sheet& sheet)
{
    int widest = 0;
    for (int r = 0; r < sheet.used_rows && r < static_cast<int>(sheet.rows.size()); ++r) {
        widest = std::max(widest, sheet.rows[r].used);
    }
    // Rows of a released block read as default rows without their width, so the widest spilled row
    // is kept in spilled_width and has to count here.
    return std::max(widest, sheet.spilled_width);
}

int variable(XLS_BOOK* book, const std::string& name, long long& out)
{
    for (const auto& [key, text] : book->model->variables) {
        if (!bkt_same_word(key, name)) {
            continue;
        }
        char* end = nullptr;
        long long n = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be a number: "12a" fails. An empty text needs its own test, since
        // strtoll would stop at its end with 0.
        if (text.empty() || *end != '\0') {
            return bkt_fail(book, -3, 2302, {text});
        }
        out = n;
        return 0;
    }
    return bkt_fail(book, -3, 3001, {name});
}

// Evaluates one expression left to right: a number after "+" is added, after "-"
// subtracted, without an operator it replaces the value.
int evaluate(XLS_BOOK* book, const std::string& text, part kind, long long& value)
{
    const bkt_sheet& sheet = bkt_current_sheet(book);
    value = 0;
    char op = 0;
    for (size_t pos = 0; pos < text.size();) {
        char c = text[pos];
        long long operand = 0;
        if (c == ' ' || c == '\t') {
            ++pos;
            continue;
        }
        if (c == '+' || c == '-') {
            op = c;
            ++pos;
            continue;
        }
        if (c == '*' || c == '/') {
            return bkt_fail(book, -3, 2201, {std::string(1, c)});
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Stopping at 12 digits keeps stoll within range.
            size_t end = pos;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - pos < 12) ++end;
            operand = std::stoll(text.substr(pos, end - pos));
            pos = end;
        } else if (c == '$') {
            size_t end = pos + 1;
            while (end < text.size() && text[end] != '+' && text[end] != '-' && text[end] != '*' && text[end] != '/' &&
                   text[end] != ' ') {
                ++end;
            }
            std::string name = text.substr(pos + 1, end - pos - 1);
            pos = end;
            if (kind == part::column && bkt_same_word("CLMNUM", name)) {
                operand = clmnum(sheet);
            } else if (kind == part::row && bkt_same_word("ROWNUM", name)) {
                // With 5 used rows this is 4, the index of the last row: {$ROWNUM} gives row 5 and
                // {$ROWNUM+1} row 6. With no used rows it is -1, so {$ROWNUM} fails but
                // {$ROWNUM+1} gives row 1.
                operand = sheet.used_rows - 1;
            } else if (int rc = variable(book, name, operand); rc != 0) {
                return rc;
            }
        } else {
            return bkt_fail(book, -3, 2200, {text});
        }
        // An operator serves one operand: 10-3+2 goes 10, 7, 9, while "5 7" ends as 7.
        value = op == '+' ? value + operand : op == '-' ? value - operand : operand;
        op = 0;
    }
    return 0;
}

bool opener(char c) { return c == '(' || c == '{'; }
char closer(char c) { return c == '(' ? ')' : '}'; }

// One reference of a target (no ":"): its bracketed parts replaced.
int expand_one(XLS_BOOK* book, const std::string& ref, const std::string& whole, std::string& out)
{
    // {2}(4) becomes B5: 2 is the second column, 4 the fifth row. The column part is cut off
    // first, so the row test sees only what follows it.
    std::string rest = ref;
    std::string column;
    if (!rest.empty() && opener(rest[0])) {
        size_t close = rest.find(closer(rest[0]));
        if (close == std::string::npos) {
            return bkt_fail(book, -3, 2300, {whole});
        }
        long long n;
        if (int rc = evaluate(book, rest.substr(1, close - 1), part::column, n); rc != 0) {
            return rc;
        }
        if (n < 1 || n > BKT_MAX_COLUMNS) {
            return bkt_fail(book, -3, 2300, {whole});
        }
        column = bkt_column_letters(static_cast<int>(n - 1));
        rest.erase(0, close + 1);
    }
    std::string row;
    if (!rest.empty() && (rest.back() == ')' || rest.back() == '}')) {
        char open = rest.back() == ')' ? '(' : '{';
        size_t start = rest.rfind(open);
        if (start == std::string::npos) {
            return bkt_fail(book, -3, 2300, {whole});
        }
        long long n;
        if (int rc = evaluate(book, rest.substr(start + 1, rest.size() - start - 2), part::row, n); rc != 0) {
            return rc;
        }
        if (n < 0 || n >= BKT_MAX_ROWS) {
            return bkt_fail(book, -3, 2300, {whole});
        }
        row = std::to_string(n + 1);
        rest.erase(start);
    }
    // Text between the parts stays, so A{4} keeps its A and becomes A5.
    out = column + rest + row;
    return 0;
}

}  // namespace

int bkt_expand_references(XLS_BOOK* book, std::string& name)
{
    if (name.find_first_of("({") == std::string::npos) {
        return 0;
    }
    if (name.size() > MAX_EXPRESSION) {
        return bkt_fail(book, -3, 2210, {name.substr(0, 64), std::to_string(MAX_EXPRESSION)});
    }
    // The references end at the first dot outside brackets; the keyword follows.
    size_t end = 0;
    // A dot inside brackets, as in a variable name, must not end the references.
    int depth = 0;
    for (; end < name.size(); ++end) {
        char c = name[end];
        if (opener(c)) ++depth;
        else if (c == ')' || c == '}') --depth;
        else if (c == '.' && depth == 0) break;
    }
    std::string refs = name.substr(0, end);
    std::string expanded;
    size_t start = 0;
    while (true) {
        size_t colon = refs.find(':', start);
        std::string one;
        int rc = expand_one(book, refs.substr(start, colon == std::string::npos ? std::string::npos : colon - start),
                            name, one);
        if (rc != 0) {
            return rc;
        }
        expanded += one;
        if (colon == std::string::npos) {
            break;
        }
        expanded += ':';
        start = colon + 1;
    }
    // The rest from the dot on is put back unchanged: A{1}:B{2}.X becomes A2:B3.X.
    name = expanded + name.substr(end);
    return 0;
}
