/*
 * Checks the passwords given for a book or a sheet, turns them into short hashes in the model, and
 * hides them in text meant for the debug log. One keyword table serves both the check, which takes
 * its message names from it, and the masking, which uses it to tell which values to hide. The
 * apply functions do not repeat the length and character checks, so bkt_check_password has to come
 * before them.
 */
#include "workbook/passwords.h"

#include "workbook/book_text.h"
#include "workbook/property_functions.h"
#include "workbook/property_tokens.h"

#include <cstdio>

namespace {

constexpr size_t MAX_PASSWORD = 16;

struct password_keyword {
    const char* english;
    const char* japanese;   // as keyword of the property table
    const char* named;      // as BOKS-02624 names it
};

const password_keyword keywords[] = {
    {"BOOK.WRITE_PASSWORD", "ブック.書き込みパスワード", "ブック.書込パスワード"},
    {"SHEET.PASSWORD", "シート.パスワード", "シート.パスワード"},
};

// The Japanese name must match byte for byte, while the English one goes through bkt_same_word.
// The pointer leads into the static table, so it stays valid.
const password_keyword* keyword_of(std::string_view name)
{
    for (const password_keyword& k : keywords) {
        if (bkt_same_word(k.english, name) || name == k.japanese) {
            return &k;
        }
    }
    return nullptr;
}

}  // namespace

// Each byte is shifted by its position, counted from 1, and bits above the 15th wrap round to the
// bottom. For "A", 0x41 becomes 0x82; XOR with the length 1 and 0xCE4B gives "CEC8".
std::string bkt_password_hash(std::string_view password)
{
    unsigned hash = 0;
    unsigned i = 0;
    for (unsigned char c : password) {
        unsigned v = static_cast<unsigned>(c) << ++i;
        hash ^= (v & 0x7FFF) | (v >> 15);  // rotated within 15 bits
    }
    hash ^= static_cast<unsigned>(password.size()) ^ 0xCE4B;
    char text[8];
    std::snprintf(text, sizeof text, "%04X", hash & 0xFFFF);
    return text;
}

int bkt_check_password(bkt_item& item)
{
    const password_keyword* k = keyword_of(item.keyword);
    const char* english = k != nullptr ? k->english : "PASSWORD";
    // Counts bytes, and comes before the character test, so a long non-ASCII password gets the
    // length message.
    if (item.value.size() > MAX_PASSWORD) {
        return bkt_fail(item.book, -3, 2210, {english, std::to_string(MAX_PASSWORD)});
    }
    for (unsigned char c : item.value) {
        if (c >= 0x80) {
            return bkt_fail(item.book, -3, 2624, {k != nullptr ? k->named : "", english});
        }
    }
    return 0;
}

int bkt_apply_write_password(bkt_item& item)
{
    // Hashing an empty password would give "CE4B", so empty is stored as empty.
    item.book->model->write_password = item.value.empty() ? "" : bkt_password_hash(item.value);
    return 0;
}

int bkt_apply_sheet_password(bkt_item& item)
{
    if (item.sheet < 0 || item.sheet >= static_cast<int>(item.book->model->sheets.size())) {
        return bkt_fail(item.book, -3, 2320, {item.keyword});
    }
    bkt_sheet& sheet = item.book->model->sheets[item.sheet];
    sheet.password = item.value.empty() ? "" : bkt_password_hash(item.value);
    // Set for an empty value too: the sheet is then protected without a password.
    sheet.protect = true;
    return 0;
}

std::string bkt_masked_for_log(int charset, const char* properties)
{
    std::string text = bkt_to_utf8(charset, properties);
    std::string masked;
    bkt_tokens tokens{text, 0};
    std::string name, equals, value;
    size_t copied = 0;
    bool whole = false;  // every item was taken apart
    while (true) {
        int rc = bkt_next_token(tokens, TOKEN_KEYWORD, name);
        if (rc == BKT_END_OF_TEXT) {
            whole = true;
            break;
        }
        if (rc != 0 || bkt_next_token(tokens, TOKEN_VALUE, equals) != 0 || equals != "=") {
            break;
        }
        // The search for the value starts after the equals sign, so the same text inside the
        // keyword is not taken for it.
        size_t before = tokens.pos;
        rc = bkt_next_token(tokens, TOKEN_VALUE, value);
        if (rc != 0) {
            whole = rc == BKT_END_OF_TEXT;
            break;
        }
        // A prefix up to the last '!' is ignored: "Sheet1!SHEET.PASSWORD" is looked up as
        // SHEET.PASSWORD.
        size_t bang = name.rfind('!');
        if (keyword_of(bang == std::string::npos ? name : name.substr(bang + 1)) != nullptr) {
            size_t start = text.find(value, before);
            masked += text.substr(copied, start - copied) + "****";
            copied = start + value.size();
        }
    }
    std::string rest = text.substr(copied);
    // Items the log cannot take apart may still hold a password: they are not shown.
    if (!whole) {
        if (bkt_upper_ascii(rest).find("PASSWORD") != std::string::npos || rest.find("パスワード") != std::string::npos) {
            rest = "****";
        }
    }
    return bkt_from_utf8(charset, masked + rest);
}
