#include "classic/classic_header.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "values/charset_table.h"

namespace {

constexpr int SIGNATURE_SEARCH = 32;
constexpr int SCAN_START = 6;
constexpr int CHARSET_LINE = 7;
constexpr int CHARSET_BYTES = 6;
constexpr int BLANK_LINE = 10;
constexpr int LATE_POSITION = 126;

int find_signature(const unsigned char* h, bool* direct)
{
    *direct = false;
    for (int i = 0; i < SIGNATURE_SEARCH; ++i) {
        if (std::memcmp(h + i, "EXPORT:", 7) == 0) {
            return i;
        }
        if (h[i] == 'D' && h[i + 1] == '\n') {
            *direct = true;
        }
    }
    return -1;
}

void apply_line(int line, const std::string& text, classic_release* rel, table* tbl)
{
    if (line == 0 && text.size() > 2) {
        rel->version = std::atoi(text.c_str() + 2);
    } else if (line == 1 && text.size() >= 1 && text.size() - 1 <= static_cast<size_t>(NAME_LEN)) {
        std::strcpy(tbl->owner, text.c_str() + 1);
    } else if (line == 2) {
        if (text == "RTABLES") {
            rel->export_mode = EXPORT_TABLES;
        } else if (text == "RUSERS") {
            rel->export_mode = EXPORT_USERS;
        } else if (text == "RENTIRE") {
            rel->export_mode = EXPORT_ENTIRE;
        }
    }
}

// The three ids after the seven text lines are binary: a low byte may be NUL or LF,
// so they are taken as six bytes rather than as a text line.
void apply_charsets(const unsigned char* b, dump* dp)
{
    dp->env_charset = classic_charset_code((b[0] << 8) | b[1], false);
    dp->tbl_charset = classic_charset_code((b[2] << 8) | b[3], false);
    dp->nls_charset = classic_charset_code((b[4] << 8) | b[5], true);
}

}  // namespace

int classic_charset_code(int id, bool national)
{
    const oracle_charset* cs = qln_charset_by_id(id);
    if (cs == nullptr) return CS_OTHER;
    // AL16UTF16 holds national text only.
    if (cs->code == CS_UTF16 && !national) return CS_OTHER;
    return cs->code;
}

int classic_header_parse(const unsigned char* h, dump* dp, table* tbl, classic_release* rel)
{
    *rel = classic_release{};
    dp->env_charset = CS_SJIS;
    dp->tbl_charset = CS_SJIS;
    dp->nls_charset = CS_SJIS;
    bool direct = false;
    int signature = find_signature(h, &direct);
    if (signature < 0) {
        return RTN_FORMAT;
    }
    // A header whose date line never reaches far enough still is a classic dump.
    dp->dump_type = direct ? DUMP_KIND_CLASSIC_DIRECT : DUMP_KIND_CLASSIC;

    std::string text;
    int line = 0;
    // Lines count from the signature, so that a "D" line in front of it leaves the
    // version in line 0.
    int p = signature + SCAN_START;
    while (p < CLASSIC_HEADER_SIZE) {
        if (line == CHARSET_LINE) {
            if (p + CHARSET_BYTES <= CLASSIC_HEADER_SIZE) {
                apply_charsets(h + p, dp);
            }
            p += CHARSET_BYTES;
            line = CHARSET_LINE + 1;
            continue;
        }
        unsigned char c = h[p];
        if (c == 0 || c == '\n') {
            if (line < BLANK_LINE) {
                apply_line(line, text, rel, tbl);
            }
            text.clear();
            ++line;
        } else {
            if (c == ' ') {
                line = BLANK_LINE;
            } else if (p > LATE_POSITION && line == BLANK_LINE) {
                break;
            }
            text.push_back(static_cast<char>(c));
        }
        ++p;
    }
    dp->out_charset = CS_SJIS;
    return RTN_OK;
}
