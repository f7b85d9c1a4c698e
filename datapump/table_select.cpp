/*
 * Compares names with ASCII case folded and uses that to test a table against the user's
 * selection.
 */
#include "datapump/table_select.h"

#include "values/charset_cp932.h"

namespace {

unsigned char ascii_upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

}  // namespace

bool expdp_name_equal_nocase(const char* a, const char* b)
{
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    while (*p != '\0' && *q != '\0') {
        // Double-byte characters are compared as pairs, since a second byte can look like a
        // letter: 83 41 and 83 61 are two different katakana, which folding would make equal.
        if (sjis_is_lead(*p)) {
            if (*p != *q || p[1] != q[1]) return false;
            if (p[1] == '\0') return true;  // both end inside the same lead byte
            p += 2;
            q += 2;
            continue;
        }
        if (ascii_upper(*p) != ascii_upper(*q)) return false;
        ++p;
        ++q;
    }
    // The loop ends when either name does, so "EMP" against "EMPLOYEE" is told apart here.
    return *p == *q;
}

bool expdp_table_is_named(const option* opt, const table* tbl)
{
    if (opt->selected_table_ct <= 0) return true;
    for (int i = 0; i < opt->selected_table_ct; ++i) {
        const selected_table& s = opt->selected_tables[i];
        // An entry without an owner matches its table name under every owner.
        if (s.owner[0] != '\0' && !expdp_name_equal_nocase(s.owner, tbl->owner)) continue;
        if (expdp_name_equal_nocase(s.name, tbl->name)) return true;
    }
    return false;
}
