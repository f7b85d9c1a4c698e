/*
 * Turns formula text into a flat token list in one pass from left to right, without building a
 * tree or checking the grammar. Each turn of the main loop skips white space, reads a number, a
 * single-character token or a word, and moves the position past it. A word is settled by what
 * follows it: a function name, a cell or the start of a range. The first thing outside the known
 * set adds an FT_UNSUPPORTED token and ends the scan, so that token can only be the last.
 */
#include "workbook/formula_tokens.h"

#include "workbook/cell_names.h"

#include <cctype>
#include <cstdlib>

namespace {

bool is_name_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '.';
}

// A number at `pos`: digits, one point, an optional exponent.
size_t number_length(std::string_view f, size_t pos)
{
    size_t i = pos;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
    if (i < f.size() && f[i] == '.') {
        ++i;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
    }
    if (i < f.size() && (f[i] == 'E' || f[i] == 'e')) {
        // The exponent is read ahead with a second index and taken only when a digit follows.
        // "2E+3" gives length 4, while "2E+" gives 1 and leaves "E+" for the next turn of the
        // token loop.
        size_t j = i + 1;
        if (j < f.size() && (f[j] == '+' || f[j] == '-')) ++j;
        size_t digits = j;
        while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
        if (j > digits) i = j;
    }
    return i - pos;
}

bkt_ftoken unsupported(std::string_view text)
{
    return bkt_ftoken{FT_UNSUPPORTED, std::string(text)};
}

}  // namespace

std::vector<bkt_ftoken> bkt_formula_tokens(std::string_view f)
{
    std::vector<bkt_ftoken> out;
    size_t pos = 0;
    while (pos < f.size()) {
        char c = f[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && pos + 1 < f.size() && std::isdigit(static_cast<unsigned char>(f[pos + 1])))) {
            size_t n = number_length(f, pos);
            std::string text(f.substr(pos, n));
            out.push_back(bkt_ftoken{FT_NUMBER, text, std::strtod(text.c_str(), nullptr)});
            pos += n;
            continue;
        }
        switch (c) {
        case '(': out.push_back({FT_OPEN, "("}); ++pos; continue;
        case ')': out.push_back({FT_CLOSE, ")"}); ++pos; continue;
        case ',': out.push_back({FT_COMMA, ","}); ++pos; continue;
        case '+': case '-': case '*': case '/':
            out.push_back({FT_OPERATOR, std::string(1, c)});
            ++pos;
            continue;
        default: break;
        }
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '$') {
            // "=", "^", "%", "&", "<", ">", text literals and anything else.
            size_t n = (static_cast<unsigned char>(c) >= 0x80 || ((c == '<' || c == '>') && pos + 1 < f.size() &&
                                                                  (f[pos + 1] == '=' || f[pos + 1] == '>'))) ? 2 : 1;
            out.push_back(unsupported(f.substr(pos, n)));
            return out;
        }
        size_t end = pos;
        while (end < f.size() && is_name_char(f[end])) ++end;
        std::string word(f.substr(pos, end - pos));
        // This test must come before the cell test, because some function names also have the form
        // of a cell: "LOG10(" is a function, "LOG10" alone is column LOG, row 10. The "(" is not
        // consumed here and becomes its own FT_OPEN token.
        if (end < f.size() && f[end] == '(') {
            std::string upper;
            for (char ch : word) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
            out.push_back({FT_FUNCTION, upper});
            pos = end;
            continue;
        }
        if (end < f.size() && f[end] == '!') {
            out.push_back(unsupported("!"));  // other sheets are not evaluated
            return out;
        }
        int row, column;
        if (word.find('.') != std::string::npos || bkt_parse_cell(word, row, column) != 0) {
            out.push_back(unsupported(word));
            return out;
        }
        // Both corners start as the same cell, so a single cell reads as a range of one.
        bkt_ftoken cell{FT_CELL, word, 0, row, column, row, column};
        pos = end;
        if (pos < f.size() && f[pos] == ':') {
            size_t second = pos + 1;
            size_t stop = second;
            while (stop < f.size() && is_name_char(f[stop])) ++stop;
            int r2, c2;
            std::string other(f.substr(second, stop - second));
            if (bkt_parse_cell(other, r2, c2) != 0 || other.find('.') != std::string::npos) {
                out.push_back(unsupported(":"));
                return out;
            }
            cell.kind = FT_RANGE;
            cell.text += ":" + other;
            // The corners are put in order whichever way the range was written: "B3:A1" gives rows
            // 0 to 2 and columns 0 to 1, while the text stays "B3:A1".
            cell.r1 = std::min(row, r2);
            cell.r2 = std::max(row, r2);
            cell.c1 = std::min(column, c2);
            cell.c2 = std::max(column, c2);
            pos = stop;
        }
        out.push_back(cell);
    }
    return out;
}
