/*
 * Turns the command line of a masking run into options and mask settings. mask_option_setup must
 * run first, because mask_parse_arguments changes just the fields whose keywords are given. The
 * parser checks the total length, then hands keyword_walk a set of callbacks; a known keyword
 * reaches apply_keyword with its value already converted, and the other callbacks report bad
 * input. Failures write their message to the error stream and return a code.
 */
#include "mask/mask_arguments.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "core/console_text.h"
#include "core/keyword_arguments.h"
#include "core/keyword_tokenizer.h"
#include "values/charset_convert.h"

namespace {

struct parse_state {
    option* opt;
    mask_settings* ms;
    FILE* err;
};

bool same_word(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// This is a test of characters, not of a well-formed number: "+-." passes, and an empty text does
// not.
bool numeric_text(const std::string& s)
{
    for (char c : s) {
        if (!(c == ' ' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) return false;
    }
    return !s.empty();
}

// Returns the code it is given, so a caller can report and leave in one statement.
int fail(const parse_state& st, int rc, const std::string& text)
{
    console_write(st.err, text);
    return rc;
}

// Taking the field as an array reference fixes its size at compile time: a path of exactly
// PATH_SIZE bytes still fits with its terminator.
int store_path(const parse_state& st, const char* keyword, const std::string& value, char (&field)[PATH_SIZE + 1])
{
    // Paths are kept as the bytes given: they are what the file system holds.
    if (value.size() > static_cast<size_t>(PATH_SIZE)) {
        return fail(st, RTN_OVERFLOW, std::string("ERROR: 引数") + keyword + "の値(" + path_for_message(value.c_str()) +
                                          ")の長さが制限(" + std::to_string(PATH_SIZE) + ")を超えています。\n");
    }
    std::memcpy(field, value.c_str(), value.size() + 1);
    return RTN_OK;
}

// A mask character goes into values of every encoding a dump holds: it must be one whole
// character there, or masked text would come out broken or partly unmasked.
int set_mask_char(const parse_state& st, const std::string& value)
{
    if (value.size() != 1) return RTN_OK;  // not one byte: ignored
    // A single byte from 0x80 up can be a half-width katakana in Shift-JIS, which takes more than
    // one byte in EUC-JP and UTF-8.
    if (static_cast<unsigned char>(value[0]) >= 0x80) {
        return fail(st, RTN_INVALID, "ERROR: 引数MASK_CHARの値(" + value + ")はASCII文字ではありません。\n");
    }
    st.ms->mask_char = static_cast<uint8_t>(value[0]);
    return RTN_OK;
}

// `size` is the byte length the character must have in the target set, since masking replaces
// characters by ones of the same byte length. It has to be at least 2, or 3 for UTF-8, because the
// checks below read that many bytes.
bool converts_whole(int to, const std::string& sjis, size_t size, std::string* out)
{
    *out = sjis;
    // The size is compared before any byte is looked at, so a shorter result is never indexed.
    if (qln_convert_charset(CS_SJIS, to, *out) != RTN_OK || out->size() != size) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(out->data());
    switch (to) {
    case CS_EUC: return b[0] >= 0xA1 && b[0] <= 0xFE && b[1] >= 0xA1 && b[1] <= 0xFE;
    case CS_UTF8: return b[0] >= 0xE0 && b[0] <= 0xEF && (b[1] & 0xC0) == 0x80 && (b[2] & 0xC0) == 0x80;
    default: return b[0] != 0 && !(b[0] >= 0xD8 && b[0] <= 0xDF);  // UTF-16: no Latin unit, no surrogate
    }
}

// A pair that names no character converts to a stand-in; it must come back as itself.
bool round_trips(const std::string& utf8, const std::string& sjis)
{
    std::string back = utf8;
    return qln_convert_charset(CS_UTF8, CS_SJIS, back) == RTN_OK && back == sjis;
}

int set_mask_mb_char(const parse_state& st, const std::string& value)
{
    // Three bytes pass this test but are refused below with a message; other lengths leave the
    // setting as it was.
    if (value.size() != 2 && value.size() != 3) return RTN_OK;  // ignored
    std::string euc;
    std::string utf8;
    std::string utf16;
    const auto* b = reinterpret_cast<const unsigned char*>(value.data());
    // The order matters: the length test guards b[0], and round_trips needs the UTF-8 form made
    // just before it. The full-width asterisk passes: 81 96 in Shift-JIS becomes A1 F6 in EUC-JP,
    // EF BC 8A in UTF-8 and FF 0A in UTF-16.
    if (value.size() != 2 || !sjis_lead_byte(b[0]) || !converts_whole(CS_EUC, value, 2, &euc) ||
        !converts_whole(CS_UTF8, value, 3, &utf8) || !converts_whole(CS_UTF16, value, 2, &utf16) ||
        !round_trips(utf8, value)) {
        return fail(st, RTN_INVALID, "ERROR: 引数MASK_MB_CHARの値(" + value +
                                         ")はEUC-JP、UTF-8、UTF-16の1文字にならないためマスク文字に使えません。\n");
    }
    // Nothing is stored until every form has passed, so the four encodings always hold the same
    // character.
    mask_settings* ms = st.ms;
    std::memcpy(ms->mask_mb_sjis, value.data(), 2);
    std::memcpy(ms->mask_mb_euc, euc.data(), 2);
    std::memcpy(ms->mask_mb_utf8, utf8.data(), 3);
    std::memcpy(ms->mask_mb_utf16, utf16.data(), 2);
    return RTN_OK;
}

// Leading hexadecimal digits after an optional 0x; only the low 8 bits are kept.
void set_mask_blob_byte(mask_settings* ms, const std::string& value)
{
    size_t i = value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X') ? 2 : 0;
    unsigned v = 0;
    // "1FF" goes through 01 and 1F to FF, the higher bits falling away. "4G" stops at the G and
    // gives 04, and a value without any digit gives 00.
    for (; i < value.size(); ++i) {
        char c = value[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) break;
        v = ((v << 4) | static_cast<unsigned>(d)) & 0xFF;
    }
    ms->mask_blob_byte = static_cast<uint8_t>(v);
}

// Only switches debugging on; the row numbers themselves are not kept. "5", "5-9" and "-9" all do
// so, while "-" alone does not.
void set_debug_row(option* opt, const std::string& value)
{
    size_t dash = value.find('-');
    // Without a dash `dash` is npos, and the whole value becomes the front part.
    std::string front = value.substr(0, dash);
    bool has_back = dash != std::string::npos && dash + 1 < value.size();
    if (numeric_text(front) || has_back) opt->is_debug = 1;
}

int apply_keyword(const parse_state& st, const std::string& k, const std::string& value)
{
    option* opt = st.opt;
    mask_settings* ms = st.ms;
    if (same_word(k, "FILE")) return store_path(st, "FILE", value, opt->dump_file);
    if (same_word(k, "OUT_FILE")) return store_path(st, "OUT_FILE", value, opt->out_file);
    if (same_word(k, "LIST")) {
        // LIST and DEBUG_ARG write the same field, so the one applied last decides. Any LIST value
        // but Y sets the normal run again, whereas DEBUG_ARG without Y leaves the mode alone.
        opt->out_mode = same_word(value, "Y") ? MASK_OUT_LIST : MASK_OUT_RUN;
    } else if (same_word(k, "MASK_CHAR") || same_word(k, "MASK_CHAR1")) {
        return set_mask_char(st, value);
    } else if (same_word(k, "MASK_MB_CHAR") || same_word(k, "MASK_CHAR2")) {
        return set_mask_mb_char(st, value);
    } else if (same_word(k, "MASK_BLOB_BYTE") || same_word(k, "MASK_LOB_CHAR")) {
        set_mask_blob_byte(ms, value);
    } else if (same_word(k, "MASK_DATE")) {
        if (!mask_parse_date(value, &ms->fill_year, &ms->fill_month, &ms->fill_day)) {
            return fail(st, RTN_INVALID, "ERROR: 引数MASK_DATEの値(" + value + ")が不正です。\n");
        }
    } else if (same_word(k, "OBJECT")) {
        std::string message;
        // The rule parser words its own message, which is passed on unchanged.
        int rc = mask_parse_rule(value, ms, &message);
        if (rc != RTN_OK) return fail(st, rc, message);
    } else if (same_word(k, "DEBUG_ARG")) {
        if (same_word(value, "Y")) opt->out_mode = MASK_OUT_RUN_FILE;
    } else if (same_word(k, "HELP")) {
        // HELP returns its own code whatever value came with it.
        return MASK_ARGS_HELP;
    } else if (same_word(k, "DEBUG")) {
        if (same_word(value, "Y")) opt->is_debug = 1;
    } else if (same_word(k, "DEBUG_ROW")) {
        set_debug_row(opt, value);
    }
    // DEBUG_TABLE and DEBUG_TEST are accepted and change nothing.
    return RTN_OK;
}

// Must list every keyword that apply_keyword handles, aliases included; one added there needs an
// entry here too. DEBUG_TABLE and DEBUG_TEST appear here alone, which is what makes them accepted
// without effect.
bool known_keyword(const std::string& k)
{
    static const char* const names[] = {
        "FILE",          "OUT_FILE",  "LIST",   "MASK_CHAR", "MASK_CHAR1", "MASK_MB_CHAR", "MASK_CHAR2",
        "MASK_BLOB_BYTE", "MASK_LOB_CHAR", "MASK_DATE", "OBJECT", "DEBUG_ARG", "HELP", "DEBUG",
        "DEBUG_ROW",     "DEBUG_TABLE", "DEBUG_TEST",
    };
    for (const char* n : names) {
        if (same_word(k, n)) return true;
    }
    return false;
}

// These words are refused like unknown ones but get a message of their own.
bool dropped_keyword(const std::string& k)
{
    static const char* const names[] = {
        "ERRLOG", "AUTO_MASK", "AUTO_MASK_IGNORE", "POSTVIEW", "DELETE_WHERE", "SUBSTITUTE_SPACE", "CRYPTO_KEY",
    };
    for (const char* n : names) {
        if (same_word(k, n)) return true;
    }
    // Only the first 11 characters are compared, so numbered forms such as RANDOM_LIST1 match as
    // well.
    return strncasecmp(k.c_str(), "RANDOM_LIST", 11) == 0;
}

int check_length(const parse_state& st, int argc, const char* const* argv)
{
    size_t joined = 0;  // the arguments each followed by one blank
    for (int i = 1; i < argc; ++i) {
        size_t n = std::strlen(argv[i]);
        // "A=1" and "B=2" count as 4 and then 8, each with its blank. The length in the message
        // leaves out the last blank.
        if (joined + n + 1 > KEYWORD_TEXT_LIMIT) {
            return fail(st, RTN_OVERFLOW, "ERROR: 引数が長すぎます。(" + std::to_string(joined + n) + ")\n");
        }
        joined += n + 1;
    }
    return RTN_OK;
}

bool is_path(const std::string& k) { return same_word(k, "FILE") || same_word(k, "OUT_FILE"); }

}  // namespace

int mask_option_setup(option* opt)
{
    // The settings for a masking run come after option_setup, so its own values cannot replace
    // them. They are made even when it fails, and its result is returned at the end.
    int rc = option_setup(opt);
    opt->run_mode = RUN_MODE_MASK;
    opt->out_mode = MASK_OUT_RUN;
    opt->out->stream = nullptr;
    return rc;
}

int mask_parse_arguments(option* opt, mask_settings* ms, int argc, const char* const* argv, FILE* err)
{
    parse_state st{opt, ms, err};
    // Measured before any keyword is applied, so an overlong command line changes no option.
    int rc = check_length(st, argc, argv);
    if (rc != RTN_OK) return rc;

    // Rules and mask characters are compared with the dump's names and converted like
    // them, in Shift-JIS; paths stay as given.
    bool utf8 = !console_types_sjis();
    auto shown = [utf8](const std::string& text) { return utf8 ? path_for_message(text.c_str()) : text; };
    keyword_steps steps;
    steps.known = known_keyword;
    // The callbacks refer to locals of this function by reference, so `steps` must not be kept
    // beyond this call.
    steps.apply = [&](const std::string& keyword, const std::string& given) {
        std::string value = keyword_value_text(given);
        // Conversion has to come before apply_keyword, whose checks count Shift-JIS bytes: a
        // full-width asterisk typed as EF BC 8A arrives as the two bytes 81 96 that
        // set_mask_mb_char expects.
        if (utf8 && !is_path(keyword)) value = utf8_to_sjis(value);
        return apply_keyword(st, keyword, value);
    };
    steps.unknown = [&](const std::string& word) {
        // Separates keywords no longer supported from words that were never valid; both end with
        // RTN_INVALID.
        if (dropped_keyword(word)) {
            return fail(st, RTN_INVALID, "ERROR: 引数(" + word + ")はバージョン(" + MASK_DROPPED_IN +
                                             ")ではサポート外となりました。\n");
        }
        return fail(st, RTN_INVALID, "ERROR: 引数(" + shown(word) + ")が不正です。\n");
    };
    steps.not_equals = [&](const std::string& token) {
        return fail(st, RTN_INVALID, "ERROR: 引数のキー項目名の次がイコールではありません。(" + shown(token) + ")\n");
    };
    // A keyword left without its value would drop a rule without a word.
    steps.no_value = [&](const std::string& keyword) {
        return fail(st, RTN_INVALID, "ERROR: 引数(" + keyword + ")の値が指定されていません。\n");
    };
    rc = keyword_walk(argc, argv, !utf8, steps);
    if (rc != RTN_OK) return rc;
    // Tested after the walk, since FILE may stand anywhere among the arguments. An error in
    // another argument is therefore reported first.
    if (opt->dump_file[0] == '\0') return fail(st, RTN_INVALID, "ERROR: 引数FILEが指定されていません。\n");
    return RTN_OK;
}
