/*
 * Fills an option from KEYWORD=value arguments, or from one keyword at a time. keywords_parse
 * hands the arguments to keyword_walk, whose callbacks come back through apply_keyword to
 * apply_value. There the keywords table decides the route: a value from a fixed list is checked
 * and sent to apply_word, any other goes to apply_text, recoded first if it is text. Keywords take
 * effect in the order given, and several of them read the output mode an earlier one set.
 * keyword_apply enters at apply_value, past the unquoting. What parse_state remembers lasts for
 * one call.
 */
#include "core/keyword_parser.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "core/keyword_arguments.h"
#include "core/keyword_tokenizer.h"

namespace {

constexpr const char* YES_NO = "Y|YES|N|NO";

// Picks the route in apply_value: only VALUE_WORD is checked against a list and goes to
// apply_word, and only VALUE_TEXT is recoded.
enum value_kind {
    VALUE_PATH,  // kept as the bytes given: file names are bytes on this file system
    VALUE_TEXT,  // compared with the dump's names (or written with them): Shift-JIS
    VALUE_WORD,  // one of a fixed set of words or numbers
    VALUE_ANY,   // not used, or only tested for a form
};

struct keyword_row {
    const char* name;
    value_kind kind;
    const char* values;  // VALUE_WORD: the words it takes
};

// A row only makes a keyword known and checks its words; its effect comes from the branch of the
// same name in apply_word or apply_text. A VALUE_WORD row must have a list, since value_allowed
// builds a string from it. keyword_values hands out the same lists, so a word added here is
// accepted and listed together.
const keyword_row keywords[] = {
    {"FILE", VALUE_PATH, nullptr},
    {"OUT_FILE", VALUE_PATH, nullptr},
    {"OUT_CHARSET", VALUE_WORD, "SJIS|EUC|UTF8"},
    {"OUT_FORMAT", VALUE_WORD, "CSV|TSV|ORACLE|MYSQL|POSTGRESQL|XLSX"},
    {"TABLE", VALUE_TEXT, nullptr},
    {"OWNER", VALUE_TEXT, nullptr},
    {"PARTITION", VALUE_TEXT, nullptr},
    {"DELIMITER", VALUE_WORD, "TAB|COMMA"},
    {"DATE_FORMAT", VALUE_WORD, "0|1|2|3"},
    {"HEADER", VALUE_WORD, YES_NO},
    {"LIST", VALUE_WORD, YES_NO},
    {"ALL", VALUE_WORD, YES_NO},
    {"BOM", VALUE_WORD, YES_NO},
    {"THREADS", VALUE_WORD, "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16"},
    {"TYPE_ROW", VALUE_WORD, YES_NO},
    {"THUMBNAIL", VALUE_WORD, "N|SMALL|MEDIUM|LARGE"},
    {"DDL", VALUE_WORD, YES_NO},
    {"LOB", VALUE_WORD, "INLINE|NONE"},
    {"NEWLINE_CHAR", VALUE_TEXT, nullptr},
    {"LOB_COLUMN_NAME", VALUE_TEXT, nullptr},
    {"LOB_FILE_COLUMN_NAME", VALUE_TEXT, nullptr},
    {"LOB_FILE_EXTENSION", VALUE_PATH, nullptr},
    {"LOB_FILE_DIRECTORY", VALUE_PATH, nullptr},
    {"HELP", VALUE_ANY, nullptr},
    {"DEBUG", VALUE_WORD, YES_NO},
    {"DEBUG_ROW", VALUE_ANY, nullptr},
    {"DEBUG_TABLE", VALUE_ANY, nullptr},
    {"DEBUG_TEST", VALUE_ANY, nullptr},
};

struct parse_state {
    option* opt;
    keyword_voice voice;
    FILE* err;
    bool utf8_input;            // the console types UTF-8 (else Shift-JIS)
    // Empty until a TABLE is applied, so TABLE has to come before the PARTITION that belongs to
    // it.
    std::string last_table;     // table part of the latest TABLE, for PARTITION entries
    // Starts as the mode the option came with and is replaced when LIST=Y changes the mode.
    int32_t mode_before_list;   // what LIST=N gives back
};

bool same_word(const std::string& value, const char* word) { return strcasecmp(value.c_str(), word) == 0; }

const keyword_row* find_keyword(const std::string& k)
{
    for (const keyword_row& row : keywords) {
        if (same_word(k, row.name)) return &row;
    }
    return nullptr;
}

void say(const parse_state& st, const std::string& text)
{
    if (st.voice == KEYWORDS_LOUD) console_write(st.err, text);
}

// An argument as a Shift-JIS message shows it: exactly, whatever the console typed.
std::string shown(const parse_state& st, const std::string& text)
{
    return st.utf8_input ? path_for_message(text.c_str()) : text;
}

int refuse(const parse_state& st, int rc, const char* fmt, const std::string& a, const std::string& b = "",
           const std::string& c = "")
{
    if (st.voice == KEYWORDS_LOUD) {
        // The three texts and the format together are longer than the result can be, because each
        // "%s" gives way to its text. Formats with fewer than three "%s" leave the extra arguments
        // unused.
        std::vector<char> buf(a.size() + b.size() + c.size() + std::strlen(fmt) + 32);
        std::snprintf(buf.data(), buf.size(), fmt, a.c_str(), b.c_str(), c.c_str());
        say(st, buf.data());
    }
    return rc;
}

// Length check of one keyword value: more bytes than `limit` is refused with the limit shown
// (some keywords show a limit one above the bytes they accept).
int check_length(const parse_state& st, const char* keyword, const std::string& value, size_t limit,
                 int shown_limit)
{
    // Counts bytes, not characters: a two-byte character uses up two of the limit.
    if (value.size() <= limit) return RTN_OK;
    return refuse(st, RTN_OVERFLOW, "ERROR: 引数%sの値(%s)の長さが制限(%s)を超えています。\n", keyword, value,
                  std::to_string(shown_limit));
}

// Writes value.size() + 1 bytes and does not compare them with N, so the caller has to bound the
// value first, as check_length does.
template <size_t N>
void store(char (&field)[N], const std::string& value)
{
    std::memcpy(field, value.data(), value.size());
    field[value.size()] = '\0';
}

std::string trim_blanks(const std::string& v)
{
    size_t first = v.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return v.substr(first, v.find_last_not_of(" \t") - first + 1);
}

bool is_yes(const std::string& v) { return same_word(v, "Y") || same_word(v, "YES"); }

bool value_allowed(const char* values, const std::string& v)
{
    std::string list = values;
    // Compares whole words between the bars, so "1" does not match the "16" of THREADS. After the
    // last word `bar` is the list's size and `from` goes one past it, which ends the loop.
    for (size_t from = 0; from <= list.size();) {
        size_t bar = list.find('|', from);
        if (bar == std::string::npos) bar = list.size();
        if (same_word(v, list.substr(from, bar - from).c_str())) return true;
        from = bar + 1;
    }
    return false;
}

// Blanks, signs, full stops and digits only: the keywords' test for a number.
bool numeric_text(const std::string& s)
{
    // The form is not checked, only the characters: "1-2" and an empty text pass too.
    // keyword_number then reads just the leading integer.
    for (char c : s) {
        if (!(c == ' ' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Position of the first `sep` that is not the second byte of a Shift-JIS character.
size_t find_sjis(const std::string& s, char sep)
{
    // Steps by whole characters, so the text must already be Shift-JIS; apply_value recodes TABLE
    // before it gets here.
    for (size_t i = 0; i < s.size(); i += sjis_char_length(s.data(), s.size(), i)) {
        if (s[i] == sep) return i;
    }
    return std::string::npos;
}

// Commas cut the value into pieces; commas inside quotes and second bytes do not.
std::vector<std::string> split_commas(const std::string& s)
{
    // Starts with one piece so that back() is valid from the first character; an empty value
    // therefore gives one empty piece, and "a,," gives three.
    std::vector<std::string> pieces(1);
    char quote = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = sjis_char_length(s.data(), s.size(), i);
        char c = s[i];
        if (n == 1 && quote == 0 && c == ',') {
            pieces.emplace_back();
        } else {
            // Only the quote that opened a run closes it, and the other kind inside is plain text.
            // Quotes stay in the piece: "a,b",c is cut into "a,b" and c.
            if (n == 1 && (c == '"' || c == '\'')) quote = (quote == 0) ? c : (quote == c ? 0 : quote);
            pieces.back().append(s, i, n);
        }
        i += n;
    }
    return pieces;
}

int apply_table(parse_state& st, const std::string& value)
{
    option* opt = st.opt;
    std::string owner;
    std::string name = value;
    size_t dot = find_sjis(value, '.');
    // Cuts at the first full stop: HR.EMP gives owner HR and name EMP, and A.B.C gives owner A and
    // name B.C. A value that ends at its first full stop, such as "EMP.", is kept whole as the
    // name.
    if (dot != std::string::npos && dot + 1 < value.size()) {
        owner = value.substr(0, dot);
        name = value.substr(dot + 1);
    }
    // Both parts are checked before either is stored, so a refused TABLE leaves the option as it
    // was.
    int rc = check_length(st, "TABLE", owner, NAME_LEN, NAME_LEN);
    if (rc == RTN_OK) rc = check_length(st, "TABLE", name, NAME_LEN, NAME_LEN);
    if (rc != RTN_OK) return rc;
    // There is one entry for the whole run: a second TABLE replaces the name of the first.
    selected_table& entry = opt->selected_tables[0];
    store(entry.name, name);
    // An owner already set, by OWNER or by an earlier TABLE, is kept. An OWNER that comes later
    // still replaces this one.
    if (entry.owner[0] == '\0' && !owner.empty()) store(entry.owner, owner);
    opt->selected_table_ct = 1;
    opt->out_mode = OUT_MODE_TABLE;
    st.last_table = name;
    return RTN_OK;
}

int apply_partition(parse_state& st, const std::string& value)
{
    option* opt = st.opt;
    std::vector<std::string> pieces = split_commas(value);
    // The commas count only if all pieces are numeric: "1,3" selects two partitions by number,
    // while "P1,P2" goes back to a single entry with that whole text as its name.
    bool numbers = true;
    for (const auto& p : pieces) numbers = numbers && numeric_text(p);
    if (!numbers) pieces.assign(1, value);
    if (pieces.size() > static_cast<size_t>(MAX_SELECTIONS)) {
        return refuse(st, RTN_OVERFLOW, "ERROR: 引数PARTITIONの値(%s)のパーティション数が制限(%s)を超えています。\n",
                      value, std::to_string(MAX_SELECTIONS));
    }
    // All lengths are checked before the option is touched, so a piece that is too long leaves the
    // earlier selection in place.
    for (const auto& p : pieces) {
        int rc = check_length(st, "PARTITION", p, NAME_LEN, NAME_LEN);
        if (rc != RTN_OK) return rc;
    }
    // Has to come before the loop, which writes entries 0 to pieces.size() - 1. This failure
    // returns its code without a message.
    if (option_select_partitions(opt, static_cast<int32_t>(pieces.size())) != RTN_OK) return RTN_NOMEMORY;
    for (size_t i = 0; i < pieces.size(); ++i) {
        selected_partition& e = opt->selected_partitions[i];
        // The "+" comes on top of the checked length, so a name of NAME_LEN bytes takes NAME_LEN +
        // 2 here with the closing zero.
        store(e.name, "+" + pieces[i]);
        store(e.table, st.last_table);
        // -1 marks an entry chosen by name; otherwise the number is what keyword_number reads, so
        // "3" gives 3.
        e.number = numbers ? static_cast<int32_t>(keyword_number(pieces[i].c_str())) : -1;
    }
    opt->out_mode = OUT_MODE_TABLE;
    opt->select_mode = SELECT_PARTITION;
    return RTN_OK;
}

// Takes a row or a range and only switches debugging on; the numbers are not stored. "5", "5-",
// "-5" and "5-9" do so, while "-", "abc" and an empty value change nothing. Without a dash, substr
// takes the whole value as `front`.
void apply_debug_row(option* opt, const std::string& value)
{
    size_t dash = value.find('-');
    std::string front = value.substr(0, dash);
    bool has_back = dash != std::string::npos && dash + 1 < value.size();
    if ((!front.empty() && numeric_text(front)) || has_back) opt->is_debug = 1;
}

// Sets the text method first and lets the SQL and workbook formats replace it, so a later
// OUT_FORMAT=CSV also takes back an earlier MYSQL. The mode is read here and the method in
// apply_all, so OUT_FORMAT and ALL=Y give the same result in either order.
void apply_out_format(option* opt, const std::string& value)
{
    // After ALL=Y delimited text still means one file per table: a single output would
    // leave every table's rows unwritten.
    opt->out_method = opt->out_mode == OUT_MODE_ALL ? OUT_METHOD_TEXT_PER_TABLE : OUT_METHOD_TEXT;
    if (same_word(value, "MYSQL")) {
        opt->out_method = OUT_METHOD_SQL;
        opt->sql_dialect = SQL_MYSQL;
    } else if (same_word(value, "POSTGRESQL")) {
        opt->out_method = OUT_METHOD_SQL;
        opt->sql_dialect = SQL_POSTGRESQL;
    } else if (same_word(value, "ORACLE")) {
        opt->out_method = OUT_METHOD_SQL;
        opt->sql_dialect = SQL_ORACLE;
    } else if (same_word(value, "TSV")) {
        // TSV is text with a tab, so a DELIMITER given later still wins.
        opt->delimiter = '\t';
    } else if (same_word(value, "XLSX")) {
        // One workbook for the run; with ALL=Y one sheet per table.
        opt->out_method = OUT_METHOD_EXCEL;
    }
}

// The value has passed value_allowed, so exactly one of the three comparisons holds.
void apply_out_charset(option* opt, const std::string& value)
{
    if (same_word(value, "SJIS")) opt->out_charset = CS_SJIS;
    if (same_word(value, "EUC")) opt->out_charset = CS_EUC;
    if (same_word(value, "UTF8")) opt->out_charset = CS_UTF8;
}

// LIST=N and ALL=N undo only what their Y did, so that an earlier TABLE still holds.
void apply_list(parse_state& st, bool yes)
{
    option* opt = st.opt;
    // The mode is saved only on the way into LIST: a repeated LIST=Y would otherwise save LIST
    // itself and LIST=N could not leave it. TABLE=EMP LIST=Y LIST=N ends in OUT_MODE_TABLE. If
    // another keyword has changed the mode since LIST=Y, LIST=N leaves that mode alone.
    if (yes && opt->out_mode != OUT_MODE_LIST) {
        st.mode_before_list = opt->out_mode;
        opt->out_mode = OUT_MODE_LIST;
    } else if (!yes && opt->out_mode == OUT_MODE_LIST) {
        opt->out_mode = st.mode_before_list;
    }
}

void apply_all(option* opt, bool yes)
{
    // SQL scripts and workbooks of every table go to one output; delimited text to one file per table.
    if (yes) {
        opt->out_mode = OUT_MODE_ALL;
        if (opt->out_method != OUT_METHOD_SQL && opt->out_method != OUT_METHOD_EXCEL) {
            opt->out_method = OUT_METHOD_TEXT_PER_TABLE;
        }
    } else if (opt->out_mode == OUT_MODE_ALL) {
        opt->out_mode = OUT_MODE_FIRST;
        // Only the per-table text method depends on ALL; a SQL or workbook method is kept.
        if (opt->out_method == OUT_METHOD_TEXT_PER_TABLE) opt->out_method = OUT_METHOD_TEXT;
    }
}

// Applies one word-valued keyword; the word is one of its values.
void apply_word(parse_state& st, const std::string& k, const std::string& value)
{
    // Relies on value_allowed having run, which is why an else case can stand for the remaining
    // words: a DELIMITER other than TAB is COMMA, and a value that is not yes is N or NO. The
    // numbers are bounded the same way, DATE_FORMAT to 0..3 and THREADS to 1..16.
    option* opt = st.opt;
    auto is = [&](const char* name) { return same_word(k, name); };
    if (is("OUT_CHARSET")) {
        apply_out_charset(opt, value);
    } else if (is("OUT_FORMAT")) {
        apply_out_format(opt, value);
    } else if (is("DELIMITER")) {
        opt->delimiter = same_word(value, "TAB") ? '\t' : ',';
    } else if (is("DATE_FORMAT")) {
        opt->date_format = static_cast<int32_t>(keyword_number(value.c_str()));
    } else if (is("HEADER")) {
        opt->is_header = is_yes(value) ? FLAG_YES : FLAG_NO;
    } else if (is("LIST")) {
        apply_list(st, is_yes(value));
    } else if (is("ALL")) {
        apply_all(opt, is_yes(value));
    } else if (is("BOM")) {
        opt->is_bom = is_yes(value) ? FLAG_YES : FLAG_NO;
    } else if (is("THREADS")) {
        opt->threads = static_cast<int32_t>(keyword_number(value.c_str()));
    } else if (is("TYPE_ROW")) {
        opt->is_type_row = is_yes(value) ? FLAG_YES : FLAG_NO;
    } else if (is("THUMBNAIL")) {
        // The viewer's three sizes; N leaves LOB columns as position texts.
        opt->is_thumbnail = same_word(value, "N") ? FLAG_NO : FLAG_YES;
        // 0 stands for SMALL and is also stored for N, so the size means something only while
        // is_thumbnail is FLAG_YES.
        opt->thumbnail_size = same_word(value, "LARGE") ? 2 : same_word(value, "MEDIUM") ? 1 : 0;
    } else if (is("DDL")) {
        opt->sql_ddl = is_yes(value);
    } else if (is("LOB")) {
        opt->lob_inline = same_word(value, "INLINE");
    } else if (is("DEBUG")) {
        opt->is_debug = is_yes(value) ? 1 : 0;
    }
}

// Applies a path or text keyword.
int apply_text(parse_state& st, const std::string& k, const std::string& value)
{
    // Each branch checks the length before it stores, so a refused value leaves its field
    // unchanged. The first failure code goes back through apply_value and ends the walk.
    option* opt = st.opt;
    auto is = [&](const char* name) { return same_word(k, name); };
    int rc = RTN_OK;
    if (is("FILE")) {
        if ((rc = check_length(st, "FILE", value, PATH_SIZE, PATH_SIZE)) == RTN_OK) store(opt->dump_file, value);
    } else if (is("OUT_FILE")) {
        if ((rc = check_length(st, "OUT_FILE", value, PATH_SIZE, PATH_SIZE)) == RTN_OK) store(opt->out_file, value);
    } else if (is("TABLE")) {
        rc = apply_table(st, value);
    } else if (is("OWNER")) {
        if ((rc = check_length(st, "OWNER", value, NAME_LEN, NAME_LEN)) == RTN_OK) {
            // Replaces an owner taken from TABLE. The table count and the output mode are not
            // touched, so OWNER by itself selects no table.
            store(opt->selected_tables[0].owner, value);
        }
    } else if (is("PARTITION")) {
        rc = apply_partition(st, value);
    } else if (is("NEWLINE_CHAR")) {
        if ((rc = check_length(st, "NEWLINE_CHAR", value, 79, 80)) == RTN_OK) {
            // An empty value is stored as the single byte 0x7F, so the field is not empty once
            // this keyword has been given.
            store(opt->newline_char, value.empty() ? std::string(1, '\x7f') : value);
        }
    } else if (is("LOB_COLUMN_NAME")) {
        if ((rc = check_length(st, "LOB_COLUMN_NAME", value, NAME_LEN, NAME_LEN)) == RTN_OK) {
            store(opt->lob_column_name, value);
            // Naming the LOB column is also what switches the run to writing LOB files; the other
            // LOB keywords leave the mode alone.
            opt->out_mode = OUT_MODE_LOB_FILES;
        }
    } else if (is("LOB_FILE_COLUMN_NAME")) {
        if ((rc = check_length(st, "LOB_FILE_COLUMN_NAME", value, NAME_LEN, NAME_LEN)) == RTN_OK) {
            store(opt->lob_file_column_name, value);
        }
    } else if (is("LOB_FILE_EXTENSION")) {
        if ((rc = check_length(st, "LOB_FILE_EXTENSION", value, 10, 10)) == RTN_OK) {
            store(opt->lob_file_extension, value);
        }
    } else if (is("LOB_FILE_DIRECTORY")) {
        if ((rc = check_length(st, "LOB_FILE_DIRECTORY", value, PATH_SIZE - 1, PATH_SIZE)) == RTN_OK) {
            store(opt->lob_file_directory, value);
        }
    } else if (is("HELP")) {
        // Travels the same way as a failure code and so stops the walk: keywords before HELP have
        // been applied, those after it have not. The value does not matter.
        rc = KEYWORDS_HELP;
    } else if (is("DEBUG_ROW")) {
        apply_debug_row(opt, value);
    }
    // DEBUG_TABLE and DEBUG_TEST are accepted and change nothing.
    return rc;
}

// Applies one value as it stands; returns RTN_OK, KEYWORDS_HELP or a failure code.
int apply_value(parse_state& st, const keyword_row& row, std::string value)
{
    if (row.kind == VALUE_WORD) {
        if (!value_allowed(row.values, trim_blanks(value))) {
            // The value is still as the console typed it, so shown() prepares it for the Shift-JIS
            // message.
            return refuse(st, RTN_INVALID, "ERROR: 引数%sの値(%s)が不正です。指定できる値: %s\n", row.name,
                          shown(st, value), row.values);
        }
        apply_word(st, row.name, trim_blanks(value));
        return RTN_OK;
    }
    // Recoding comes before the length checks, so limits count Shift-JIS bytes: a name of two
    // kanji that takes 6 bytes in UTF-8 counts as 4. Paths skip this step, because changed bytes
    // would name another file.
    if (row.kind == VALUE_TEXT && st.utf8_input) value = utf8_to_sjis(value);
    return apply_text(st, row.name, value);
}

// Applies one KEYWORD=value from the command line: blanks around the value and one pair of
// enclosing quotes go.
int apply_keyword(parse_state& st, const keyword_row& row, const std::string& given)
{
    return apply_value(st, row, keyword_value_text(given));
}

int check_total_length(const parse_state& st, int argc, const char* const* argv)
{
    size_t joined = 0;  // the arguments each followed by one blank
    for (int i = 1; i < argc; ++i) {
        size_t n = std::strlen(argv[i]);
        // The blank after the last argument counts too: a single argument of 32767 bytes just fits
        // and one of 32768 is refused.
        if (joined + n + 1 > KEYWORD_TEXT_LIMIT) {
            if (st.voice == KEYWORDS_LOUD) {
                console_printf(st.err, "ERROR: 引数が長すぎます。(%d)\n", static_cast<int>(joined + n));
            }
            return RTN_OVERFLOW;
        }
        joined += n + 1;
    }
    return RTN_OK;
}

}  // namespace

int keyword_apply(option* opt, const char* keyword, const std::string& value, keyword_voice voice, FILE* err)
{
    parse_state st{opt, voice, err, !console_types_sjis(), {}, opt->out_mode};
    const keyword_row* row = find_keyword(keyword);
    if (row == nullptr) return refuse(st, RTN_INVALID, "ERROR: 引数(%s)が不正です。\n", keyword);
    return apply_value(st, *row, value);
}

const char* keyword_values(const char* keyword)
{
    const keyword_row* row = find_keyword(keyword);
    // nullptr has two meanings here, an unknown keyword and one without a word list.
    return row != nullptr && row->kind == VALUE_WORD ? row->values : nullptr;
}

long long keyword_number(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // Takes one sign at most: "+-5" stops at the second sign and reads as 0.
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int d = *p - '0';
        // Tests before multiplying, so the product cannot overflow; once at LLONG_MAX, n stays
        // there for all further digits.
        n = (n > (LLONG_MAX - d) / 10) ? LLONG_MAX : n * 10 + d;
    }
    // Cut before the sign is applied, so results lie between -INT_MAX and INT_MAX: "99999999999"
    // gives 2147483647.
    if (n > INT_MAX) n = INT_MAX;  // callers store 32-bit numbers
    return negative ? -n : n;
}

int keywords_parse(option* opt, int argc, const char* const* argv, keyword_voice voice, FILE* err)
{
    parse_state st{opt, voice, err, !console_types_sjis(), {}, opt->out_mode};
    // Comes before everything else, so an overlong command line is refused even when it asks for
    // help.
    int rc = check_total_length(st, argc, argv);
    if (rc != RTN_OK) return rc;
    // These words are looked for in all arguments before any keyword is applied, so they win over
    // a mistake elsewhere on the line and leave the option untouched.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return KEYWORDS_HELP;
        if (std::strcmp(argv[i], "--version") == 0) return KEYWORDS_VERSION;
    }

    // The callbacks hold `st` by reference, which is sound because keyword_walk uses them only
    // during the call below.
    keyword_steps steps;
    steps.known = [](const std::string& word) { return find_keyword(word) != nullptr; };
    steps.apply = [&st](const std::string& keyword, const std::string& value) {
        // find_keyword cannot return nullptr here, nor in no_value below: the walk passes on only
        // keywords that `known` has accepted.
        return apply_keyword(st, *find_keyword(keyword), value);
    };
    steps.unknown = [&st](const std::string& word) {
        return refuse(st, RTN_INVALID, "ERROR: 引数(%s)が不正です。\n", shown(st, word));
    };
    steps.not_equals = [&st](const std::string& token) {
        return refuse(st, RTN_INVALID, "ERROR: 引数のキー項目名の次がイコールではありません。(%s)\n", shown(st, token));
    };
    steps.no_value = [&st](const std::string& keyword) {
        return refuse(st, RTN_INVALID, "ERROR: 引数(%s)の値が指定されていません。\n", find_keyword(keyword)->name);
    };
    rc = keyword_walk(argc, argv, !st.utf8_input, steps);
    if (rc != RTN_OK) return rc;
    // Looks at the option and not at the arguments, so a file name the caller had already set is
    // enough, and an empty FILE value counts as none.
    if (opt->dump_file[0] == '\0') {
        say(st, "ERROR: 引数FILEが指定されていません。\n");
        return RTN_INVALID;
    }
    return RTN_OK;
}
