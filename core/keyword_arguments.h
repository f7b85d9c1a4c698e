// How the console programs take their KEYWORD=value arguments. Each argument the shell
// hands over that reads KEYWORD=value with a known keyword is one pair, split at its first
// "=", its value kept whole (blanks, "=" and quotes inside it included); "KEYWORD=" followed
// by another argument takes that argument whole as its value. Any other argument is cut
// into tokens, so that "FILE = x" and several pairs in one quoted argument still work.
#pragma once

#include <functional>
#include <string>

struct keyword_steps {
    // True for a keyword the program takes (any case).
    std::function<bool(const std::string& word)> known;
    // Applies a value as it came (see keyword_value_text); RTN_OK or a failure code, which
    // ends the walk.
    std::function<int(const std::string& keyword, const std::string& value)> apply;
    // Refusals, each returning its failure code: a word that is no keyword, a keyword not
    // followed by "=", a keyword left without its value at the end.
    std::function<int(const std::string& word)> unknown;
    std::function<int(const std::string& token)> not_equals;
    std::function<int(const std::string& keyword)> no_value;
};

// Walks argv[1..argc-1]; `sjis` when the console types Shift-JIS (a second byte is then
// never taken for "=", a quote or a blank). Returns RTN_OK or the first failure code.
int keyword_walk(int argc, const char* const* argv, bool sjis, const keyword_steps& steps);

// A value as a keyword takes it: blanks around it and one pair of enclosing single quotes,
// then one of double quotes, removed.
std::string keyword_value_text(const std::string& given);
