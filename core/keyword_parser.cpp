#include "core/keyword_parser.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "core/keyword_tokenizer.h"

namespace {

struct parse_state {
    option* opt;
    keyword_voice voice;
    FILE* err;
    std::string last_table;  // table part of the latest TABLE, for PARTITION entries
};

void say(const parse_state& st, const std::string& text)
{
    if (st.voice == KEYWORDS_LOUD) console_write(st.err, text);
}

std::string format(const char* fmt, const std::string& a, int n)
{
    char buf[KEYWORD_TEXT_LIMIT + 512];
    std::snprintf(buf, sizeof buf, fmt, a.c_str(), n);
    return buf;
}

bool same_word(const std::string& value, const char* word) { return strcasecmp(value.c_str(), word) == 0; }

// Length check of one keyword value: more bytes than `limit` is refused with the limit shown
// (some keywords show a limit one above the bytes they accept).
int check_length(const parse_state& st, const char* keyword, const std::string& value, size_t limit,
                 int shown_limit)
{
    if (value.size() <= limit) return RTN_OK;
    char buf[KEYWORD_TEXT_LIMIT + 512];
    std::snprintf(buf, sizeof buf, "ERROR: 引数%sの値(%s)の長さが制限(%d)を超えています。\n", keyword, value.c_str(),
                  shown_limit);
    say(st, buf);
    return RTN_OVERFLOW;
}

template <size_t N>
void store(char (&field)[N], const std::string& value)
{
    std::memcpy(field, value.data(), value.size());
    field[value.size()] = '\0';
}

std::string strip_quotes(std::string v)
{
    for (char q : {'\'', '"'}) {
        if (v.size() >= 2 && v.front() == q && v.back() == q) v = v.substr(1, v.size() - 2);
    }
    return v;
}

// Blanks, signs, full stops and digits only: the keywords' test for a number.
bool numeric_text(const std::string& s)
{
    for (char c : s) {
        if (!(c == ' ' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Position of the first `sep` that is not the second byte of a Shift-JIS character.
size_t find_sjis(const std::string& s, char sep)
{
    for (size_t i = 0; i < s.size(); i += sjis_char_length(s.data(), s.size(), i)) {
        if (s[i] == sep) return i;
    }
    return std::string::npos;
}

// Commas cut the value into pieces; commas inside quotes and second bytes do not.
std::vector<std::string> split_commas(const std::string& s)
{
    std::vector<std::string> pieces(1);
    char quote = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = sjis_char_length(s.data(), s.size(), i);
        char c = s[i];
        if (n == 1 && quote == 0 && c == ',') {
            pieces.emplace_back();
        } else {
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
    if (dot != std::string::npos && dot + 1 < value.size()) {
        owner = value.substr(0, dot);
        name = value.substr(dot + 1);
    }
    int rc = check_length(st, "TABLE", owner, NAME_LEN, NAME_LEN);
    if (rc == RTN_OK) rc = check_length(st, "TABLE", name, NAME_LEN, NAME_LEN);
    if (rc != RTN_OK) return rc;
    selected_table& entry = opt->selected_tables[0];
    store(entry.name, name);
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
    bool numbers = true;
    for (const auto& p : pieces) numbers = numbers && numeric_text(p);
    if (!numbers) pieces.assign(1, value);
    if (pieces.size() > static_cast<size_t>(MAX_SELECTIONS)) {
        say(st, format("ERROR: 引数PARTITIONの値(%s)のパーティション数が制限(%d)を超えています。\n", value,
                       MAX_SELECTIONS));
        return RTN_OVERFLOW;
    }
    for (const auto& p : pieces) {
        int rc = check_length(st, "PARTITION", p, NAME_LEN, NAME_LEN);
        if (rc != RTN_OK) return rc;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        selected_partition& e = opt->selected_partitions[i];
        store(e.name, "+" + pieces[i]);
        store(e.table, st.last_table);
        e.number = numbers ? static_cast<int32_t>(keyword_number(pieces[i].c_str())) : -1;
    }
    opt->selected_partition_ct = static_cast<int32_t>(pieces.size());
    opt->out_mode = OUT_MODE_TABLE;
    opt->select_mode = SELECT_PARTITION;
    return RTN_OK;
}

void apply_debug_row(option* opt, const std::string& value)
{
    size_t dash = value.find('-');
    std::string front = value.substr(0, dash);
    bool has_back = dash != std::string::npos && dash + 1 < value.size();
    if ((!front.empty() && numeric_text(front)) || has_back) opt->is_debug = 1;
}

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
        opt->delimiter = '\t';
    }
}

void apply_out_charset(option* opt, const std::string& value)
{
    if (same_word(value, "SJIS")) opt->out_charset = CS_SJIS;
    if (same_word(value, "EUC")) opt->out_charset = CS_EUC;
    if (same_word(value, "UTF8")) opt->out_charset = CS_UTF8;
}

// Applies one KEYWORD=value; returns RTN_OK, KEYWORDS_HELP or a failure code.
int apply_keyword(parse_state& st, const std::string& keyword, const std::string& value)
{
    option* opt = st.opt;
    const std::string& k = keyword;
    auto is = [&](const char* name) { return same_word(k, name); };
    int rc = RTN_OK;
    if (is("FILE")) {
        if ((rc = check_length(st, "FILE", value, PATH_SIZE, PATH_SIZE)) == RTN_OK) store(opt->dump_file, value);
    } else if (is("OUT_FILE")) {
        if ((rc = check_length(st, "OUT_FILE", value, PATH_SIZE, PATH_SIZE)) == RTN_OK) store(opt->out_file, value);
    } else if (is("OUT_CHARSET")) {
        apply_out_charset(opt, value);
    } else if (is("OUT_FORMAT")) {
        apply_out_format(opt, value);
    } else if (is("TABLE")) {
        rc = apply_table(st, value);
    } else if (is("OWNER")) {
        if ((rc = check_length(st, "OWNER", value, NAME_LEN, NAME_LEN)) == RTN_OK) {
            store(opt->selected_tables[0].owner, value);
        }
    } else if (is("PARTITION")) {
        rc = apply_partition(st, value);
    } else if (is("DELIMITER")) {
        opt->delimiter = same_word(value, "TAB") ? '\t' : ',';
    } else if (is("DATE_FORMAT")) {
        long long n = keyword_number(value.c_str());
        if (n >= 0 && n <= 3) opt->date_format = static_cast<int32_t>(n);
    } else if (is("HEADER")) {
        opt->is_header = same_word(value, "N") ? FLAG_NO : FLAG_YES;
    } else if (is("LIST")) {
        opt->out_mode = same_word(value, "Y") ? OUT_MODE_LIST : OUT_MODE_FIRST;
    } else if (is("ALL")) {
        if (same_word(value, "Y")) {
            opt->out_mode = OUT_MODE_ALL;
            opt->out_method = OUT_METHOD_TEXT_PER_TABLE;
        }
    } else if (is("NEWLINE_CHAR")) {
        if ((rc = check_length(st, "NEWLINE_CHAR", value, 79, 80)) == RTN_OK) {
            store(opt->newline_char, value.empty() ? std::string(1, '\x7f') : value);
        }
    } else if (is("LOB_COLUMN_NAME")) {
        if ((rc = check_length(st, "LOB_COLUMN_NAME", value, NAME_LEN, NAME_LEN)) == RTN_OK) {
            store(opt->lob_column_name, value);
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
        rc = KEYWORDS_HELP;
    } else if (is("DEBUG")) {
        if (same_word(value, "y")) opt->is_debug = 1;
    } else if (is("DEBUG_ROW")) {
        apply_debug_row(opt, value);
    }
    // DEBUG_TABLE and DEBUG_TEST are accepted and change nothing.
    return rc;
}

bool known_keyword(const std::string& k)
{
    static const char* const names[] = {
        "FILE",   "OUT_FILE",        "OUT_CHARSET",          "OUT_FORMAT",         "TABLE",
        "OWNER",  "PARTITION",       "DELIMITER",            "DATE_FORMAT",        "HEADER",
        "LIST",   "ALL",             "NEWLINE_CHAR",         "LOB_COLUMN_NAME",    "LOB_FILE_COLUMN_NAME",
        "HELP",   "LOB_FILE_EXTENSION", "LOB_FILE_DIRECTORY", "DEBUG",             "DEBUG_ROW",
        "DEBUG_TABLE", "DEBUG_TEST",
    };
    for (const char* n : names) {
        if (same_word(k, n)) return true;
    }
    return false;
}

// Joins the arguments, each followed by one blank, within the text limit.
int join_arguments(const parse_state& st, int argc, const char* const* argv, std::string* text)
{
    for (int i = 1; i < argc; ++i) {
        size_t n = std::strlen(argv[i]);
        if (text->size() + n + 1 > KEYWORD_TEXT_LIMIT) {
            if (st.voice == KEYWORDS_LOUD) {
                console_printf(st.err, "ERROR: 引数が長すぎます。(%d)\n", static_cast<int>(text->size() + n));
            }
            return RTN_OVERFLOW;
        }
        text->append(argv[i], n);
        text->push_back(' ');
    }
    return RTN_OK;
}

}  // namespace

long long keyword_number(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int d = *p - '0';
        n = (n > (LLONG_MAX - d) / 10) ? LLONG_MAX : n * 10 + d;
    }
    if (n > INT_MAX) n = INT_MAX;  // callers store 32-bit numbers
    return negative ? -n : n;
}

int keywords_parse(option* opt, int argc, const char* const* argv, keyword_voice voice, FILE* err)
{
    parse_state st{opt, voice, err, {}};
    std::string text;
    int rc = join_arguments(st, argc, argv, &text);
    if (rc != RTN_OK) return rc;

    keyword_tokenizer tk;
    tokenizer_start(&tk, text.data(), text.size());
    std::string token;
    std::string keyword;
    int state = 0;
    while (tokenizer_next(&tk, &token) == RTN_OK) {
        if (state == 0) {
            if (!known_keyword(token)) {
                say(st, format("ERROR: 引数(%s)が不正です。\n", token, 0));
                return RTN_INVALID;
            }
            keyword = token;
            state = 1;
        } else if (state == 1) {
            if (token != "=") {
                say(st, format("ERROR: 引数のキー項目名の次がイコールではありません。(%s)\n", token, 0));
                return RTN_INVALID;
            }
            state = 2;
        } else {
            rc = apply_keyword(st, keyword, strip_quotes(token));
            if (rc != RTN_OK) return rc;
            state = 0;
        }
    }
    if (opt->dump_file[0] == '\0') {
        say(st, "ERROR: 引数FILEが指定されていません。\n");
        return RTN_INVALID;
    }
    return RTN_OK;
}

int keyword_apply(option* opt, const char* keyword, const std::string& value, keyword_voice voice, FILE* err)
{
    parse_state st{opt, voice, err, {}};
    if (!known_keyword(keyword)) {
        say(st, format("ERROR: 引数(%s)が不正です。\n", keyword, 0));
        return RTN_INVALID;
    }
    return apply_keyword(st, keyword, value);
}
