// Tokens of a formula as the recalculation reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum bkt_ftoken_kind {
    FT_NUMBER,     // 1, 2.5, 1E3
    FT_CELL,       // A1, $B$2
    FT_RANGE,      // A1:B3
    FT_FUNCTION,   // a name directly followed by "("
    FT_OPEN,
    FT_CLOSE,
    FT_COMMA,
    FT_OPERATOR,   // + - * /
    FT_UNSUPPORTED // an operator or form the evaluator does not know
};

struct bkt_ftoken {
    bkt_ftoken_kind kind;
    std::string text;      // as written; function names upper-cased
    double number = 0;
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;  // 0-based cell or range corners
};

// Splits a formula (without its "="). An unknown character, text literal, sheet
// reference or word ends the list with one FT_UNSUPPORTED token naming it.
std::vector<bkt_ftoken> bkt_formula_tokens(std::string_view formula);
