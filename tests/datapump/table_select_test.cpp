/*
 * Checks how a table is matched against the user's selection, first the name comparison alone and
 * then the whole decision for one table. Names are compared as Shift-JIS text, so case folding may
 * touch single-byte letters but not the second byte of a two-byte character. An empty selection
 * names every table, and an entry with an empty owner matches on the table name alone.
 */
#include "datapump/table_select.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

TEST(TableSelect, NamesCompareWithoutCaseInShiftJis)
{
    struct name_case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"EMP", "emp", true},
        {"Emp_1$", "eMP_1$", true},
        {"EMP", "EMPX", false},
        {"", "", true},
        {"\x83\x41", "\x83\x41", true},    // katakana A: second byte is 'A'
        {"\x83\x41", "\x83\x61", false},   // ... and must not fold onto a second byte 'a'
        {"x\x83\x41", "X\x83\x41", true},
        {"\x82\xA0", "\x82\xA1", false},
        {"\x83", "\x83", true},            // a lone lead byte at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expdp_name_equal_nocase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        // The swapped call shows that the result does not depend on the order of the arguments.
        EXPECT_EQ(expdp_name_equal_nocase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(TableSelect, OwnerIsOptional)
{
    struct select_case {
        std::vector<selected_table> selection;
        bool named;
    } cases[] = {
        {{}, true},
        {{{"", "emp"}}, true},
        {{{"scott", "EMP"}}, true},
        {{{"HR", "EMP"}}, false},
        {{{"", "DEPT"}}, false},
        {{{"", "DEPT"}, {"Scott", "Emp"}}, true},
        {{{"", "\x95\x5C"}}, false},
    };
    auto tbl = std::make_unique<table>();
    std::snprintf(tbl->owner, sizeof tbl->owner, "SCOTT");
    std::snprintf(tbl->name, sizeof tbl->name, "EMP");
    for (auto& c : cases) {
        option opt{};
        // The option only points into the case's vector, which therefore has to outlive the call.
        opt.selected_tables = c.selection.data();
        opt.selected_table_ct = static_cast<int32_t>(c.selection.size());
        EXPECT_EQ(expdp_table_is_named(&opt, tbl.get()), c.named) << c.selection.size();
    }
}

}  // namespace
