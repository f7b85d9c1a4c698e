/*
 * Turns an argument vector into calls on the caller's keyword_steps. keyword_walk decides for each
 * argument whether it is a whole pair, the value an earlier argument left open, or loose text for
 * walk_tokens. Both share one walk_state, which carries a half-read keyword from one argument to
 * the next, so a pair may be spread over several arguments. The first code other than RTN_OK ends
 * the walk.
 */
#include "core/keyword_arguments.h"

#include "core/codes.h"
#include "core/keyword_tokenizer.h"

namespace {

std::string trim_blanks(const std::string& v)
{
    size_t first = v.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return v.substr(first, v.find_last_not_of(" \t") - first + 1);
}

enum walk_step { WANT_KEYWORD, WANT_EQUALS, WANT_VALUE };

struct walk_state {
    const keyword_steps& steps;
    bool sjis;
    walk_step step = WANT_KEYWORD;
    // Meaningful only in WANT_EQUALS and WANT_VALUE; afterwards the old word stays here unused.
    std::string keyword;
};

// An argument of the form KEYWORD=value with a known keyword (blanks around it allowed).
bool pair_of(const walk_state& w, const std::string& arg, std::string* keyword, std::string* value)
{
    size_t eq = arg.find('=');
    if (eq == std::string::npos) return false;
    *keyword = trim_blanks(arg.substr(0, eq));
    // An unknown word before "=" is no error yet: the caller may still take the argument as an
    // open value or cut it into tokens.
    if (!w.steps.known(*keyword)) return false;
    *value = arg.substr(eq + 1);
    return true;
}

// One argument that is not a KEYWORD=value pair, cut into tokens.
int walk_tokens(walk_state& w, const std::string& arg)
{
    keyword_tokenizer tk;
    tokenizer_start(&tk, arg.data(), arg.size(), w.sjis);
    std::string token;
    while (tokenizer_next(&tk, &token) == RTN_OK) {
        if (w.step == WANT_KEYWORD) {
            if (!w.steps.known(token)) return w.steps.unknown(token);
            w.keyword = token;
            w.step = WANT_EQUALS;
        } else if (w.step == WANT_EQUALS) {
            if (token != "=") return w.steps.not_equals(token);
            w.step = WANT_VALUE;
        } else {
            int rc = w.steps.apply(w.keyword, token);
            if (rc != RTN_OK) return rc;
            w.step = WANT_KEYWORD;
        }
    }
    // Running out of tokens is no failure: after "FILE" alone the step stays WANT_EQUALS and the
    // next argument may bring the "=".
    return RTN_OK;
}

}  // namespace

int keyword_walk(int argc, const char* const* argv, bool sjis, const keyword_steps& steps)
{
    walk_state w{steps, sjis, WANT_KEYWORD, {}};
    int rc = RTN_OK;
    for (int i = 1; i < argc && rc == RTN_OK; ++i) {
        std::string arg = argv[i];
        std::string keyword;
        std::string value;
        // While "=" is awaited no pair is looked for, so "FILE" followed by "TABLE=x" is refused
        // through not_equals instead of silently dropping FILE.
        bool pair = w.step != WANT_EQUALS && pair_of(w, arg, &keyword, &value);
        // After "FILE=", the argument "a=b.dmp" is a value because "a" is no keyword, while
        // "TABLE=x" is a pair and leaves FILE without one.
        if (w.step == WANT_VALUE && !pair) {
            rc = steps.apply(w.keyword, arg);  // the shell delimited it: one value, blanks and all
            w.step = WANT_KEYWORD;
        } else if (w.step == WANT_VALUE) {
            break;  // a keyword without its value
        } else if (pair && trim_blanks(value).empty()) {
            w.keyword = keyword;  // "FILE=" "x.dmp": the value is the next argument
            w.step = WANT_VALUE;
        } else if (pair) {
            rc = steps.apply(keyword, value);
        } else {
            rc = walk_tokens(w, arg);
        }
    }
    if (rc != RTN_OK) return rc;
    // Reached with WANT_VALUE after the break above, or when the arguments end in the middle of a
    // pair.
    if (w.step != WANT_KEYWORD) return steps.no_value(w.keyword);
    return RTN_OK;
}

std::string keyword_value_text(const std::string& given)
{
    std::string v = trim_blanks(given);
    for (char q : {'\'', '"'}) {
        // The size test keeps a lone quote from counting as both ends. Single quotes go first, so
        // '"x"' becomes x but "'x'" becomes 'x'.
        if (v.size() >= 2 && v.front() == q && v.back() == q) v = v.substr(1, v.size() - 2);
    }
    return v;
}
