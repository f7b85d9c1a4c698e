// The formula evaluator: numbers, same-sheet references and ranges, + - * /, and the
// functions ROW, SUM, AVERAGE, ROUND, ROUNDUP, ROUNDDOWN, TRUNC, COUNT, MIN, MAX, AND
// and OR, with the semantics spreadsheet readers give them. Referenced formula cells
// are evaluated first, in an explicit depth-first walk, so long chains of references
// cannot exhaust the stack.
#include "workbook/formula_eval.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/debug_log.h"
#include "workbook/formula_tokens.h"
#include "workbook/template_package.h"
#include "workbook/xml_scan.h"
#include "workbook/text/boks_messages.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace {

constexpr int MAX_NESTING = 200;  // parentheses and function calls inside one formula

// BOOL keeps 0 or 1 in `n`, so it converts to a number without a lookup. A default fvalue is
// EMPTY, which is also what the evaluator returns after it has stopped.
struct fvalue {
    enum kind_t { NUM, BOOL, ERR, EMPTY, TEXT } kind = EMPTY;
    double n = 0;
    std::string s;  // error name or text
};

// Overflow and NaN turn into an error value here, so arithmetic needs no checks of its own:
// 1E308*10 gives #NUM!.
fvalue number(double n) { return std::isfinite(n) ? fvalue{fvalue::NUM, n, {}} : fvalue{fvalue::ERR, 0, "#NUM!"}; }
fvalue error(const char* name) { return fvalue{fvalue::ERR, 0, name}; }

// The sheet sits above bit 36 and the cell's position below it, so a position must stay under
// 2^36. bkt_recalc_book takes the key apart with the same shift, and the low part alone is the key
// in sheet.cached.
long long key_of(int sheet, int row, int column)
{
    return (static_cast<long long>(sheet) << 36) | (static_cast<long long>(row) * BKT_MAX_COLUMNS + column);
}

// Text a reader would take for a number in arithmetic: the whole text, blanks around.
bool text_number(const std::string& text, double& out)
{
    size_t a = text.find_first_not_of(' ');
    size_t b = text.find_last_not_of(' ');
    if (a == std::string::npos) {
        return false;
    }
    std::string core = text.substr(a, b - a + 1);
    char* end = nullptr;
    out = std::strtod(core.c_str(), &end);
    // strtod also accepts hexadecimal, "inf" and "nan", which the letters x and n rule out. So "
    // 12 " gives 12 and "1e3" gives 1000, while "12a" and "0x10" are refused.
    return end == core.c_str() + core.size() && core.find_first_of("xXnN") == std::string::npos;
}

// A scalar as a number for arithmetic and the rounding functions.
fvalue to_number(const fvalue& v)
{
    switch (v.kind) {
    case fvalue::NUM:
    case fvalue::ERR: return v;
    case fvalue::BOOL: return number(v.n);
    case fvalue::EMPTY: return number(0);
    case fvalue::TEXT: {
        double n;
        return text_number(v.s, n) ? number(n) : error("#VALUE!");
    }
    }
    return error("#VALUE!");
}

// Rounds to `digits` decimals: 0 half away from zero, 1 away from zero, 2 toward zero.
// The scaled value is first cut to 15 significant digits, as spreadsheets do, so that
// 1.005 rounds to 1.01 although its binary value lies just below.
double round_digits(double x, double digits_arg, int mode)
{
    // Fractions of a digit are dropped, so 2.9 means 2. The clamp to 308 keeps the power of ten
    // finite.
    int digits = static_cast<int>(std::trunc(std::fmax(-308, std::fmin(308, digits_arg))));
    double p = std::pow(10.0, std::abs(digits));
    // Negative digits round to the left of the point: 1234 with -2 becomes 12.34, then 12, then
    // 1200.
    double scaled = digits >= 0 ? x * p : x / p;
    // If scaling overflows, as for 1E300 with 20 digits, the number has no decimals to round and
    // is returned as it is.
    if (!std::isfinite(scaled) || p == 0) {
        return x;
    }
    char buf[40];
    // Rounding works on the absolute value and the sign is put back afterwards, so floor and ceil
    // act symmetrically: -2.5 becomes 2.5, then 3, then -3.
    std::snprintf(buf, sizeof buf, "%.15g", std::fabs(scaled));
    double a = std::strtod(buf, nullptr);
    double r = mode == 0 ? std::floor(a + 0.5) : mode == 1 ? std::ceil(a) : std::floor(a);
    r = std::copysign(r, x);
    return digits >= 0 ? r / p : r * p;
}

// One function argument: a reference or range (its cells) or a computed value.
struct argument {
    bool reference = false;
    bool range = false;
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    std::vector<fvalue> values;
};

// `unsupported` switches recalculation off and lets the build go on, while `failed` makes
// bkt_recalc_book return an error.
enum class outcome { ok, unsupported, failed };

// Shared by all evaluations of one run. A cell without a mark reads as 0, not visited. A non-empty
// `unsupported` is itself the stop signal that evaluate_from tests.
struct recalc_state {
    XLS_BOOK* book;
    std::unordered_map<long long, fvalue> results;
    std::unordered_map<long long, char> marks;  // 1 being evaluated, 2 done
    std::string unsupported;                    // what switched recalculation off
    bool unsupported_is_function = false;
    int rc = 0;
};

// The value a template's cell shows: its <v> by its type attribute.
fvalue template_value(const bkt_model& model, const bkt_cell& c)
{
    std::string_view attributes, content;
    bkt_template_cell_parts(c, attributes, content);
    std::string type;
    bkt_xml_attribute(attributes, "t", type);
    if (type == "inlineStr") {
        size_t t = bkt_xml_find(content, "t", 0);
        size_t end = t == std::string_view::npos ? t : bkt_xml_tag_end(content, t);
        size_t close = end == std::string_view::npos ? end : content.find("</t>", end);
        return close == std::string_view::npos ? fvalue{}
                                               : fvalue{fvalue::TEXT, 0, bkt_xml_unescape(content.substr(end, close - end))};
    }
    size_t v = bkt_xml_find(content, "v", 0);
    size_t end = v == std::string_view::npos ? v : bkt_xml_tag_end(content, v);
    // A missing, self-closed or unterminated v element leaves the cell EMPTY, not zero or an empty
    // text.
    size_t close = end == std::string_view::npos || bkt_xml_empty_tag(content, end) ? std::string_view::npos
                                                                                   : content.find("</v>", end);
    if (close == std::string_view::npos) {
        return {};
    }
    std::string text = bkt_xml_unescape(content.substr(end, close - end));
    if (type == "s") {
        size_t index = std::strtoul(text.c_str(), nullptr, 10);
        // The text of a shared string cell is an index into the string table, and an index past
        // its end gives EMPTY.
        return index < model.sst.size() ? fvalue{fvalue::TEXT, 0, model.sst[index].text} : fvalue{};
    }
    if (type == "str") return fvalue{fvalue::TEXT, 0, text};
    if (type == "b") return fvalue{fvalue::BOOL, text == "1" ? 1.0 : 0.0, {}};
    if (type == "e") return fvalue{fvalue::ERR, 0, text};
    return number(std::strtod(text.c_str(), nullptr));
}

// The value a cell shows to formulas.
fvalue cell_value(recalc_state& st, int sheet_index, int row, int column)
{
    const bkt_sheet& sheet = st.book->model->sheets[sheet_index];
    // Rows and cells are stored up to the last one in use, so a reference beyond them is a blank
    // cell, not an error.
    if (row >= static_cast<int>(sheet.rows.size()) || column >= sheet.rows[row].used) {
        return {};
    }
    const bkt_cell& c = sheet.rows[row].cells[column];
    switch (c.type) {
    case CELL_INTEGER:
    case CELL_DECIMAL:
    case CELL_PERCENT:
    case CELL_PERCENT2: return number(std::strtod(c.text.c_str(), nullptr));
    case CELL_DATE: return number(c.whole);
    case CELL_DATETIME:
    case CELL_TIME:
    // The whole part and the fraction are stored apart: whole 2 with text "0.5" gives 2.5.
    case CELL_TIME_SECONDS: return number(c.whole + std::strtod(c.text.c_str(), nullptr));
    case CELL_SHARED: return fvalue{fvalue::TEXT, 0, st.book->model->sst[c.whole].text};
    case CELL_TEXT:
    case CELL_INLINE: return fvalue{fvalue::TEXT, 0, c.text};
    // The result must already be in st.results, which evaluate_from ensures by finishing
    // dependencies first. Otherwise the cell would read as blank.
    case CELL_FORMULA: {
        auto it = st.results.find(key_of(sheet_index, row, column));
        return it != st.results.end() ? it->second : fvalue{};
    }
    case CELL_TEMPLATE: return template_value(*st.book->model, c);
    default: return {};
    }
}

// A recursive-descent parser that computes while it reads: expression calls term, term calls
// unary, unary calls primary, and primary returns to expression for parentheses and arguments.
// `pos_` moves through the tokens and `state_` leaves ok once. Values returned after that have no
// meaning, so run's outcome decides. Tokens and formula are held by reference and must outlive the
// object.
class evaluator {
public:
    evaluator(recalc_state& st, int sheet, int row, int column, const std::vector<bkt_ftoken>& tokens,
              const std::string& formula)
        : st_(st), sheet_(sheet), row_(row), column_(column), t_(tokens), formula_(formula)
    {
    }

    outcome run(fvalue& out)
    {
        out = expression(0);
        // Tokens left after a complete expression, like the second number in "1 2", mean a form
        // the grammar does not cover.
        if (state_ == outcome::ok && pos_ != t_.size()) {
            return give_up(t_[pos_].text, false);
        }
        return state_;
    }

private:
    recalc_state& st_;
    int sheet_, row_, column_;
    const std::vector<bkt_ftoken>& t_;
    const std::string& formula_;
    size_t pos_ = 0;
    outcome state_ = outcome::ok;

    bool at(bkt_ftoken_kind kind, const char* text = nullptr) const
    {
        return pos_ < t_.size() && t_[pos_].kind == kind && (text == nullptr || t_[pos_].text == text);
    }

    outcome give_up(const std::string& what, bool function)
    {
        // The first reason is kept, so follow-on trouble while the calls unwind cannot replace it.
        // An empty `what`, used when the tokens run out, reports the whole formula instead.
        if (state_ == outcome::ok) {
            state_ = outcome::unsupported;
            st_.unsupported = what.empty() ? formula_ : what;
            st_.unsupported_is_function = function;
        }
        return state_;
    }

    outcome fail(int rc, int number)
    {
        if (state_ == outcome::ok) {
            state_ = outcome::failed;
            st_.rc = bkt_fail(st_.book, rc, number, {bkt_cell_text(row_, column_) + "=" + formula_});
        }
        return state_;
    }

    // Guards the recursion of the parser itself, which the explicit stack in evaluate_from does
    // not limit. Depth 200 passes and 201 fails with -9, a code that bkt_recalc_book hands on
    // unchanged.
    bool too_deep(int depth)
    {
        if (depth <= MAX_NESTING) {
            return false;
        }
        if (state_ == outcome::ok) {
            state_ = outcome::failed;
            st_.rc = bkt_fail_internal(st_.book, -9, "bkt_recalc_book() bkt_recalc_cell() buffer overflow");
        }
        return true;
    }

    static fvalue arithmetic(char op, const fvalue& a0, const fvalue& b0)
    {
        fvalue a = to_number(a0), b = to_number(b0);
        // With errors on both sides the left one is the result.
        if (a.kind == fvalue::ERR) return a;
        if (b.kind == fvalue::ERR) return b;
        switch (op) {
        case '+': return number(a.n + b.n);
        case '-': return number(a.n - b.n);
        case '*': return number(a.n * b.n);
        default: return b.n == 0 ? error("#DIV/0!") : number(a.n / b.n);
        }
    }

    fvalue expression(int depth)
    {
        fvalue left = term(depth);
        while (state_ == outcome::ok && (at(FT_OPERATOR, "+") || at(FT_OPERATOR, "-"))) {
            char op = t_[pos_++].text[0];
            // The result so far becomes the left operand, which makes the operators
            // left-associative: 10-4-3 is 6-3 = 3.
            left = arithmetic(op, left, term(depth));
        }
        return left;
    }

    fvalue term(int depth)
    {
        // Products are finished before expression sees the next sign, so 2+3*4 adds 12 to 2.
        fvalue left = unary(depth);
        while (state_ == outcome::ok && (at(FT_OPERATOR, "*") || at(FT_OPERATOR, "/"))) {
            char op = t_[pos_++].text[0];
            left = arithmetic(op, left, unary(depth));
        }
        return left;
    }

    fvalue unary(int depth)
    {
        if (at(FT_OPERATOR, "-") || at(FT_OPERATOR, "+")) {
            char op = t_[pos_++].text[0];
            if (too_deep(depth + 1)) return {};
            // A sign binds tighter than * and /. Even a plus converts its operand, so a cell with
            // the text "12" becomes the number 12. Each sign in a chain costs one nesting level.
            fvalue v = to_number(unary(depth + 1));
            return op == '-' && v.kind == fvalue::NUM ? number(-v.n) : v;
        }
        return primary(depth);
    }

    fvalue primary(int depth)
    {
        if (state_ != outcome::ok) return {};
        if (pos_ >= t_.size()) {
            give_up("", false);
            return {};
        }
        const bkt_ftoken& tok = t_[pos_];
        switch (tok.kind) {
        case FT_NUMBER: ++pos_; return number(tok.number);
        case FT_CELL: ++pos_; return cell_value(st_, sheet_, tok.r1, tok.c1);
        case FT_OPEN: {
            ++pos_;
            if (too_deep(depth + 1)) return {};
            fvalue v = expression(depth + 1);
            if (!at(FT_CLOSE)) {
                give_up(pos_ < t_.size() ? t_[pos_].text : "", false);
                return {};
            }
            ++pos_;
            return v;
        }
        case FT_FUNCTION: return call(depth);
        // A range outside a plain argument lands here, as in A1:B2+1, and so does a missing
        // operand.
        default: give_up(tok.text, false); return {};
        }
    }

    // Reads the arguments between the parentheses of a call.
    bool arguments(int depth, std::vector<argument>& args)
    {
        // Relies on the token after a function name being the parenthesis, which is skipped
        // without a test.
        ++pos_;  // "("
        if (at(FT_CLOSE)) {
            ++pos_;
            return true;
        }
        while (state_ == outcome::ok) {
            argument a;
            // A reference counts as one only if it is the entire argument. SUM(A1) passes the
            // cell, while SUM(A1+1) and SUM((A1)) pass a computed value, for which other
            // conversion rules apply.
            bool alone = pos_ + 1 < t_.size() && (t_[pos_ + 1].kind == FT_COMMA || t_[pos_ + 1].kind == FT_CLOSE);
            if (alone && (at(FT_CELL) || at(FT_RANGE))) {
                const bkt_ftoken& ref = t_[pos_++];
                a.reference = true;
                a.range = ref.kind == FT_RANGE;
                a.r1 = ref.r1, a.c1 = ref.c1, a.r2 = ref.r2, a.c2 = ref.c2;
                collect(a);
            } else {
                // An empty argument, as in SUM(1,), makes primary meet the closing parenthesis and
                // give up.
                a.values.push_back(expression(depth + 1));
            }
            args.push_back(std::move(a));
            if (at(FT_COMMA)) {
                ++pos_;
                continue;
            }
            if (at(FT_CLOSE)) {
                ++pos_;
                return true;
            }
            give_up(pos_ < t_.size() ? t_[pos_].text : "", false);
        }
        return false;
    }

    void collect(argument& a)
    {
        const bkt_sheet& sheet = st_.book->model->sheets[sheet_];
        // Clipping to the stored rows and cells keeps a range over whole columns cheap. Blank
        // cells past the end are left out, while those in between are collected as EMPTY.
        int last = std::min(a.r2, static_cast<int>(sheet.rows.size()) - 1);
        for (int r = a.r1; r <= last; ++r) {
            int end = std::min(a.c2, sheet.rows[r].used - 1);
            for (int c = a.c1; c <= end; ++c) {
                a.values.push_back(cell_value(st_, sheet_, r, c));
            }
        }
    }

    fvalue call(int depth)
    {
        std::string name = t_[pos_++].text;
        static const struct {
            const char* name;
            int min, max;
        } known[] = {{"ROW", 0, 1},   {"SUM", 1, 255},  {"AVERAGE", 1, 255}, {"ROUND", 2, 2},
                     {"ROUNDUP", 2, 2}, {"ROUNDDOWN", 2, 2}, {"TRUNC", 1, 2}, {"COUNT", 1, 255},
                     {"MIN", 1, 255}, {"MAX", 1, 255}, {"AND", 1, 255}, {"OR", 1, 255}};
        int min = -1, max = -1;
        for (const auto& k : known) {
            // The comparison is exact, so a name has to arrive in upper case to be found.
            if (name == k.name) {
                min = k.min, max = k.max;
            }
        }
        if (min < 0) {
            give_up(name, true);
            return {};
        }
        if (too_deep(depth + 1)) return {};
        std::vector<argument> args;
        if (!arguments(depth, args)) return {};
        int n = static_cast<int>(args.size());
        // A wrong argument count is an error in the formula, not a missing feature: ROUND(A1)
        // fails with 3201 and ROUND(A1,2,3) with 3202.
        if (n < min) {
            fail(-3, 3201);
            return {};
        }
        if (n > max) {
            fail(-3, 3202);
            return {};
        }
        if (name == "ROW") return row_of(args);
        if (name == "AND" || name == "OR") return logical(args, name == "AND");
        if (name == "ROUND" || name == "ROUNDUP" || name == "ROUNDDOWN" || name == "TRUNC") {
            return rounding(args, name == "ROUND" ? 0 : name == "ROUNDUP" ? 1 : 2);
        }
        return aggregate(args, name);
    }

    fvalue row_of(const std::vector<argument>& args)
    {
        if (args.empty()) return number(row_ + 1);
        if (!args[0].reference) {
            give_up("ROW", true);
            return {};
        }
        // Rows are 0-based inside and 1-based in formulas. A range gives its first row, so
        // ROW(A5:A9) is 5.
        return number(args[0].r1 + 1);
    }

    // A scalar argument: a single cell or a value; a range here would need implicit
    // intersection, which the evaluator does not do.
    bool scalar(const argument& a, fvalue& out)
    {
        if (a.range) {
            give_up(":", false);
            return false;
        }
        // No values means the cell lies past the stored ones. It reads as blank, which the
        // rounding functions take as 0.
        out = a.values.empty() ? fvalue{} : a.values[0];
        return true;
    }

    fvalue rounding(const std::vector<argument>& args, int mode)
    {
        // `d` starts at 0 for TRUNC with one argument, so TRUNC(2.7) is 2.
        fvalue x, d = number(0);
        if (!scalar(args[0], x) || (args.size() > 1 && !scalar(args[1], d))) return {};
        x = to_number(x);
        d = to_number(d);
        if (x.kind == fvalue::ERR) return x;
        if (d.kind == fvalue::ERR) return d;
        return number(round_digits(x.n, d.n, mode));
    }

    fvalue logical(const std::vector<argument>& args, bool all)
    {
        bool any = false, result = all;
        for (const argument& a : args) {
            for (const fvalue& v : a.values) {
                // There is no short circuit: an error is returned even if an earlier value has
                // already settled the result.
                if (v.kind == fvalue::ERR) return v;
                bool b;
                if (v.kind == fvalue::NUM || v.kind == fvalue::BOOL) {
                    b = v.n != 0;
                } else if (!a.reference && v.kind == fvalue::EMPTY) {
                    b = false;
                } else {
                    continue;  // text and blanks of references do not count
                }
                any = true;
                result = all ? (result && b) : (result || b);
            }
        }
        // If nothing counted, as for AND over text cells, there is no truth value to give.
        if (!any) return error("#VALUE!");
        return fvalue{fvalue::BOOL, result ? 1.0 : 0.0, {}};
    }

    fvalue aggregate(const std::vector<argument>& args, const std::string& name)
    {
        bool count_only = name == "COUNT";
        double sum = 0, lo = 0, hi = 0;
        long long count = 0;
        for (const argument& a : args) {
            for (const fvalue& v0 : a.values) {
                fvalue v = v0;
                // A cell holding TRUE or the text "5" is skipped when referenced, but the same
                // value computed in the call is converted: SUM(AND(1),2) is 3.
                if (!a.reference && v.kind != fvalue::NUM) {
                    v = to_number(v);  // values written in the call count, converted
                }
                if (v.kind == fvalue::ERR) {
                    // COUNT passes over errors, including those from text that would not convert,
                    // while the other functions return the first one.
                    if (count_only) continue;
                    return v;
                }
                if (v.kind != fvalue::NUM) continue;  // text, logical and blank cells of references
                // The first number seeds both limits. Starting from 0 would make MIN of 5 and 8
                // come out as 0.
                lo = count == 0 ? v.n : std::fmin(lo, v.n);
                hi = count == 0 ? v.n : std::fmax(hi, v.n);
                sum += v.n;
                ++count;
            }
        }
        if (count_only) return number(static_cast<double>(count));
        if (name == "SUM") return number(sum);
        if (name == "MIN") return number(count == 0 ? 0 : lo);
        if (name == "MAX") return number(count == 0 ? 0 : hi);
        return count == 0 ? error("#DIV/0!") : number(sum / static_cast<double>(count));  // AVERAGE
    }
};

// The formula cells a formula refers to, for evaluating them first.
void dependencies(recalc_state& st, int sheet_index, const std::vector<bkt_ftoken>& tokens,
                  std::vector<std::pair<int, int>>& out)
{
    const bkt_sheet& sheet = st.book->model->sheets[sheet_index];
    for (size_t i = 0; i < tokens.size(); ++i) {
        const bkt_ftoken& t = tokens[i];
        if (t.kind != FT_CELL && t.kind != FT_RANGE) continue;
        // ROW only asks where a reference is, not what it holds.
        if (i >= 2 && tokens[i - 1].kind == FT_OPEN && tokens[i - 2].kind == FT_FUNCTION && tokens[i - 2].text == "ROW") {
            continue;
        }
        int last = std::min(t.r2, static_cast<int>(sheet.rows.size()) - 1);
        for (int r = t.r1; r <= last; ++r) {
            const bkt_row& line = sheet.rows[r];
            int end = std::min(t.c2, line.used - 1);
            for (int c = t.c1; c <= end; ++c) {
                if (line.cells[c].type == CELL_FORMULA) out.emplace_back(r, c);
                // A template's formula keeps the value it had when the template was
                // saved, which the book's changes may have made stale.
                if (bkt_template_formula(line.cells[c]) && st.unsupported.empty()) st.unsupported = "template formula";
            }
        }
    }
}

std::string value_text(const fvalue& v, const char*& type)
{
    type = "";
    switch (v.kind) {
    case fvalue::BOOL: type = " t=\"b\""; return v.n != 0 ? "1" : "0";
    case fvalue::ERR: type = " t=\"e\""; return v.s;
    case fvalue::TEXT: type = " t=\"str\""; return v.s;
    // A formula that refers to a blank cell shows 0, so =A1 with A1 empty is written as 0.
    case fvalue::EMPTY: return "0";
    case fvalue::NUM: break;
    }
    double n = v.n == 0 ? 0.0 : v.n;  // no "-0"
    char buf[32];
    // to_chars writes the shortest text that reads back as the same double, regardless of locale,
    // and 32 characters are enough for that.
    auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    return std::string(buf, end);
}

// One formula waiting on the explicit stack. `next` is the position in `deps` where the walk
// resumes once the cell above it is finished.
struct frame {
    int row, column;
    std::vector<bkt_ftoken> tokens;
    std::vector<std::pair<int, int>> deps;
    size_t next = 0;
};

// Evaluates one formula cell after the formula cells it refers to.
outcome evaluate_from(recalc_state& st, int sheet_index, int row, int column)
{
    bkt_sheet& sheet = st.book->model->sheets[sheet_index];
    std::vector<frame> stack;
    auto push = [&](int r, int c) {
        frame f{r, c, bkt_formula_tokens(sheet.rows[r].cells[c].text), {}, 0};
        dependencies(st, sheet_index, f.tokens, f.deps);
        st.marks[key_of(sheet_index, r, c)] = 1;
        stack.push_back(std::move(f));
    };
    push(row, column);
    while (!stack.empty()) {
        // Tested on each turn because push can set it through dependencies, before that formula is
        // evaluated.
        if (!st.unsupported.empty()) {
            return outcome::unsupported;
        }
        frame& top = stack.back();
        if (top.next < top.deps.size()) {
            auto [r, c] = top.deps[top.next++];
            char mark = st.marks[key_of(sheet_index, r, c)];
            // Mark 1 means the cell is still on the stack, so reaching it again closes a circle. A
            // cell that refers to itself is caught too, since push marks it first.
            if (mark == 1) {
                st.rc = bkt_fail(st.book, -3, 3200, {sheet.name + "!" + bkt_cell_text(r, c)});
                return outcome::failed;
            }
            // push may move the frames and leave `top` dangling, so the loop restarts and fetches
            // it again.
            if (mark == 0) push(r, c);
            continue;
        }
        const std::string& formula = sheet.rows[top.row].cells[top.column].text;
        fvalue v;
        evaluator e(st, sheet_index, top.row, top.column, top.tokens, formula);
        outcome o = e.run(v);
        if (o != outcome::ok) return o;
        long long key = key_of(sheet_index, top.row, top.column);
        st.results[key] = std::move(v);
        st.marks[key] = 2;
        stack.pop_back();
    }
    return outcome::ok;
}

void note_unsupported(recalc_state& st)
{
    const char* format = st.unsupported_is_function ? bkt_unsupported_function_format() : bkt_unsupported_operator_format();
    char line[512];
    // Cutting the name to 200 characters leaves room in the buffer for the message around it.
    std::snprintf(line, sizeof line, format, st.unsupported.substr(0, 200).c_str());
    bkt_debug_line(st.book, line);
}

}  // namespace

int bkt_recalc_book(XLS_BOOK* book)
{
    if (book->recalc != XLS_FLAG_ON || book->row_spill_start != 0) {
        return 0;
    }
    recalc_state st{book, {}, {}, {}, false, 0};
    auto& sheets = book->model->sheets;
    for (size_t s = 0; s < sheets.size(); ++s) {
        bkt_sheet& sheet = sheets[s];
        for (int r = 0; r < static_cast<int>(sheet.rows.size()); ++r) {
            const bkt_row& line = sheet.rows[r];
            for (int c = 0; c < line.used; ++c) {
                // Cells already evaluated as a dependency of an earlier one carry mark 2 and are
                // passed over.
                if (line.cells[c].type != CELL_FORMULA || st.marks[key_of(static_cast<int>(s), r, c)] == 2) {
                    continue;
                }
                outcome o = evaluate_from(st, static_cast<int>(s), r, c);
                if (o == outcome::failed) {
                    // Apart from -9, codes such as the -3 of a circular reference are returned as
                    // -1.
                    return st.rc == -9 ? -9 : -1;
                }
                if (o == outcome::unsupported) {
                    // Values for some formulas and none for others would mislead: none at all.
                    note_unsupported(st);
                    // No cell has been changed at this point, since results are stored after the
                    // walk, so the formulas stay as they were, without values.
                    book->recalc = XLS_FLAG_OFF;
                    return 0;
                }
            }
        }
    }
    // Types change only after every formula is evaluated. During the walk cell_value and
    // dependencies recognise formulas by CELL_FORMULA, so an earlier change would make finished
    // cells read as blank.
    for (auto& [key, v] : st.results) {
        int s = static_cast<int>(key >> 36);
        long long pos = key & ((1LL << 36) - 1);
        int r = static_cast<int>(pos / BKT_MAX_COLUMNS), c = static_cast<int>(pos % BKT_MAX_COLUMNS);
        bkt_sheet& sheet = sheets[s];
        bkt_cached cached;
        cached.value = value_text(v, cached.type);
        sheet.cached[pos] = std::move(cached);
        sheet.rows[r].cells[c].type = CELL_FORMULA_VALUE;
    }
    return 0;
}

// Returns null for a cell without a stored result. The pointer leads into sheet.cached and must
// not be used after its entry is gone.
const bkt_cached* bkt_cached_value(const bkt_sheet& sheet, int row, int column)
{
    auto it = sheet.cached.find(static_cast<long long>(row) * BKT_MAX_COLUMNS + column);
    return it != sheet.cached.end() ? &it->second : nullptr;
}
