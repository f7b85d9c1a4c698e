// The masking pass driven by a stand-in for the dump reader: the test states where values
// and LOB chunks stand, and checks that exactly those bytes change and nothing moves.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "mask/mask_copier.h"
#include "mask/mask_pass.h"
#include "run_program.h"

namespace {

struct pass_case {
    std::string dir;
    std::string input;
    option opt{};
    output_sink sink{};
    mask_settings ms;
    mask_random rng{};
    std::unique_ptr<mask_pass> pass = std::make_unique<mask_pass>();
    mask_pass* p() { return pass.get(); }

    explicit pass_case(const std::string& bytes, const std::vector<std::string>& rules = {})
        : dir(temp_folder()), input(bytes)
    {
        write_file(dir + "/in.dmp", bytes);
        opt.out = &sink;
        std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s/in.dmp", dir.c_str());
        std::snprintf(opt.out_file, sizeof opt.out_file, "%s/out.dmp", dir.c_str());
        mask_settings_init(&ms);
        for (const std::string& r : rules) {
            mask_rule rule{};
            size_t colon = r.find(':');
            std::string column = colon == std::string::npos ? r : r.substr(colon + 1);
            if (colon != std::string::npos) std::snprintf(rule.table, sizeof rule.table, "%s", r.substr(0, colon).c_str());
            std::snprintf(rule.column, sizeof rule.column, "%s", column.c_str());
            rule.method = MASK_FILL;
            ms.rules.push_back(rule);
        }
        mask_random_seed(&rng, 7);
        EXPECT_EQ(mask_pass_open(pass.get(), &opt, &ms, &rng), RTN_OK) << opt.out->message;
    }
    ~pass_case() { std::system(("rm -rf '" + dir + "'").c_str()); }

    uint64_t at(const std::string& needle) const
    {
        size_t p = input.find(needle);
        EXPECT_NE(p, std::string::npos) << needle;
        return p;
    }
    std::string output() const { return read_file(dir + "/out.dmp"); }
    // Files left in the folder besides the input.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != ".." && n != "in.dmp") names.push_back(n);
        }
        closedir(d);
        return names;
    }
};

table make_table(const char* name, std::vector<std::pair<const char*, int>> columns, int charset = CS_UTF8)
{
    table t{};
    std::snprintf(t.name, sizeof t.name, "%s", name);
    t.charset = charset;
    t.nls_charset = CS_UTF16;
    for (const auto& [col, type] : columns) {
        column& c = *table_next_column(&t);
        ++t.column_ct;
        std::snprintf(c.name, sizeof c.name, "%s", col);
        std::snprintf(c.type_text, sizeof c.type_text, "%s", type == COL_RAW ? "RAW(16)" : "X");
        c.type = type;
    }
    return t;
}

// A dump-like file: three blocks of filler text with the values the tests look for in
// the first and the second block.
std::string blocks(const std::string& first, const std::string& second = "")
{
    std::string s(3 * 4096, '.');
    s.replace(100, first.size(), first);
    s.replace(4096 + 100, second.size(), second);
    return s;
}

}  // namespace

TEST(MaskCopier, HeldBytesChangeAndEverythingElseIsCopiedAcrossWindowBounds)
{
    std::string dir = temp_folder();
    // The input's size follows the copier's window: small spans, one across the first
    // window's end, one longer than a window, a stretch of windows the kernel copies,
    // one at the end.
    mask_copier c;
    const size_t w = 1 << 20;
    std::string in(6 * w + 123, '\0');
    std::mt19937 gen(11);
    for (char& ch : in) ch = static_cast<char>(gen());
    write_file(dir + "/in", in);
    char msg[MESSAGE_SIZE] = "";
    ASSERT_EQ(mask_copier_open(&c, (dir + "/in").c_str(), (dir + "/out").c_str(), msg, sizeof msg), RTN_OK) << msg;
    ASSERT_EQ(c.window_size, w);
    std::string expected = in;
    struct {
        uint64_t offset;
        size_t n;
    } spans[] = {{0, 1}, {10, 5}, {w - 6, 20}, {3 * w + 7, w + w / 2}, {in.size() - 3, 3}};
    for (const auto& s : spans) {
        uint8_t* b = nullptr;
        ASSERT_EQ(mask_copier_hold(&c, s.offset, s.n, &b, msg, sizeof msg), RTN_OK) << msg;
        ASSERT_EQ(std::memcmp(b, in.data() + s.offset, s.n), 0) << s.offset;
        std::memset(b, 'M', s.n);
        expected.replace(s.offset, s.n, s.n, 'M');
    }
    uint8_t* b = nullptr;
    EXPECT_EQ(mask_copier_hold(&c, 5, 1, &b, msg, sizeof msg), RTN_ERROR);  // offsets never go back
    EXPECT_EQ(mask_copier_hold(&c, in.size() - 1, 2, &b, msg, sizeof msg), RTN_READ);
    ASSERT_EQ(mask_copier_finish(&c, msg, sizeof msg), RTN_OK) << msg;
    EXPECT_TRUE(read_file(dir + "/out") == expected);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(MaskCopier, AWalkFrontToBackChangesItsSpansAcrossWindowsReadAhead)
{
    std::string dir = temp_folder();
    // Spans the size of rows, one after another with gaps, as the row walk asks for them:
    // each window read ahead takes the unfinished span in front of it; a span far longer
    // than a row is read where it stands.
    std::string in(5 * (1 << 20) + 777, '\0');
    std::mt19937 gen(5);
    for (char& ch : in) ch = static_cast<char>(gen());
    write_file(dir + "/in", in);
    char msg[MESSAGE_SIZE] = "";
    std::string expected = in;
    {
        mask_copier c;
        ASSERT_EQ(mask_copier_open(&c, (dir + "/in").c_str(), (dir + "/out").c_str(), msg, sizeof msg), RTN_OK) << msg;
        uint64_t at = 3;
        for (int i = 0; at < in.size(); ++i) {
            size_t n = i % 97 == 50 ? 300000 : 1 + gen() % 70000;
            n = static_cast<size_t>(std::min<uint64_t>(n, in.size() - at));
            uint8_t* b = nullptr;
            size_t held = 0;
            ASSERT_EQ(mask_copier_view(&c, at, n, &b, &held, msg, sizeof msg), RTN_OK) << msg;
            ASSERT_GE(held, n);
            ASSERT_EQ(std::memcmp(b, in.data() + at, n), 0) << at;
            std::memset(b, 'M', n);
            expected.replace(at, n, n, 'M');
            at += n + gen() % 40;
        }
        ASSERT_EQ(mask_copier_finish(&c, msg, sizeof msg), RTN_OK) << msg;
    }
    EXPECT_TRUE(read_file(dir + "/out") == expected);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Bytes still being masked elsewhere when their window goes to the writer: the writer
// waits at the window's mark, so what is masked before the wait ends is what is written.
struct late_masks final : mask_copier_fence {
    // Set by the test while the writer may wait: masked at the first wait for a mark taken
    // after `after`.
    std::atomic<uint8_t*> bytes{nullptr};
    std::atomic<uint64_t> after{0};
    uint64_t marks = 0;
    std::vector<uint64_t> waited;
    uint64_t mark() override { return ++marks; }
    void wait(uint64_t m) override
    {
        waited.push_back(m);
        uint8_t* b = bytes.load();
        if (b != nullptr && m > after.load()) {
            std::memset(b, 'L', 4);
            bytes = nullptr;
        }
    }
};

TEST(MaskCopier, TheWriterWaitsForAWindowsMarkBeforeWritingIt)
{
    std::string dir = temp_folder();
    const size_t w = 1 << 20;
    std::string in(3 * w, 'x');
    write_file(dir + "/in", in);
    char msg[MESSAGE_SIZE] = "";
    late_masks fence;
    {
        mask_copier c;
        ASSERT_EQ(mask_copier_open(&c, (dir + "/in").c_str(), (dir + "/out").c_str(), msg, sizeof msg), RTN_OK) << msg;
        c.fence = &fence;
        uint8_t* held = nullptr;
        ASSERT_EQ(mask_copier_hold(&c, 100, 4, &held, msg, sizeof msg), RTN_OK) << msg;
        fence.after = fence.marks;
        fence.bytes = held;
        uint8_t* b = nullptr;
        // Far on: the window holding offset 100 goes to the writer.
        ASSERT_EQ(mask_copier_hold(&c, 2 * w + 5, 4, &b, msg, sizeof msg), RTN_OK) << msg;
        ASSERT_EQ(mask_copier_finish(&c, msg, sizeof msg), RTN_OK) << msg;
    }
    in.replace(100, 4, "LLLL");
    EXPECT_TRUE(read_file(dir + "/out") == in);
    EXPECT_EQ(fence.waited.size(), fence.marks);  // every window written waited at its mark
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(MaskPass, RuledValuesAreMaskedInPlaceAndSplitValuesAroundTheirFiller)
{
    pass_case t(blocks("[ALICE][BOBXX--YYY][PLAIN][Çingiz][TAIL]"), {"EMP:ENAME", "NOTE", "emp:nick"});
    table emp = make_table("EMP", {{"ID", COL_NUMBER}, {"ENAME", COL_VARCHAR}, {"NICK", COL_CHAR}, {"NOTE", COL_VARCHAR}});
    ASSERT_EQ(mask_pass_consumed(t.p(), 0, 8192), RTN_OK);
    ASSERT_EQ(mask_pass_table_begin(t.p(), emp, false), RTN_OK);
    mask_span alice{t.at("ALICE"), 5};
    mask_span split[] = {{t.at("BOBXX"), 5}, {t.at("YYY"), 3}};  // "--" is the row-piece filler
    mask_span plain{t.at("PLAIN"), 5};
    mask_span cingiz{t.at("\xC3\x87ingiz"), 7};
    ASSERT_EQ(mask_pass_value(t.p(), 1, &alice, 1), RTN_OK) << t.opt.out->message;
    ASSERT_EQ(mask_pass_value(t.p(), 3, split, 2), RTN_OK) << t.opt.out->message;
    ASSERT_EQ(mask_pass_value(t.p(), 0, &plain, 1), RTN_OK) << t.opt.out->message;  // no rule on ID
    ASSERT_EQ(mask_pass_value(t.p(), 2, &cingiz, 1), RTN_OK) << t.opt.out->message;
    ASSERT_EQ(mask_pass_table_end(t.p(), 8192), RTN_OK) << t.opt.out->message;
    ASSERT_EQ(mask_pass_consumed(t.p(), 8192, 4096), RTN_OK);
    std::string warnings;
    ASSERT_EQ(mask_pass_finish(t.p(), &warnings), RTN_OK) << t.opt.out->message;
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(t.output(), blocks("[*****][*****--***][PLAIN][\xC3\x97*****][TAIL]"));
    EXPECT_EQ(t.leftovers(), std::vector<std::string>{"out.dmp"});
}

TEST(MaskPass, LobChunksAreFilledByTheirPlaceInTheLob)
{
    // A BLOB in two chunks; a UTF-16 CLOB whose character is split between odd chunks;
    // a CLOB of a single-byte database set. The row's value in front of its chunks is
    // told after them, as a reader knows it only at the row's end.
    pass_case t(blocks("<N:nm><B:abcdef><B:ghi><C:12345><C:678>", "<S:xyz>"), {"PIC", "DOC", "S:TXT", "NAME"});
    table pics = make_table("P", {{"NAME", COL_VARCHAR}, {"PIC", COL_BLOB}, {"DOC", COL_CLOB}});
    table single = make_table("S", {{"TXT", COL_CLOB}}, CS_UNKNOWN);  // WE8MSWIN1252, as the reader names it
    ASSERT_EQ(mask_pass_consumed(t.p(), 0, 4096), RTN_OK);
    ASSERT_EQ(mask_pass_table_begin(t.p(), pics, false), RTN_OK);
    ASSERT_EQ(mask_pass_lob_chunk(t.p(), 1, {t.at("abcdef"), 6}, 0), RTN_OK);
    ASSERT_EQ(mask_pass_lob_chunk(t.p(), 1, {t.at("ghi"), 3}, 6), RTN_OK);
    ASSERT_EQ(mask_pass_lob_chunk(t.p(), 2, {t.at("12345"), 5}, 0), RTN_OK);
    ASSERT_EQ(mask_pass_lob_chunk(t.p(), 2, {t.at("678"), 3}, 5), RTN_OK);
    mask_span name{t.at("nm"), 2};
    ASSERT_EQ(mask_pass_value(t.p(), 0, &name, 1), RTN_OK) << t.opt.out->message;
    ASSERT_EQ(mask_pass_table_end(t.p(), 4096), RTN_OK) << t.opt.out->message;
    ASSERT_EQ(mask_pass_consumed(t.p(), 4096, 4096), RTN_OK);
    ASSERT_EQ(mask_pass_table_begin(t.p(), single, false), RTN_OK);
    ASSERT_EQ(mask_pass_lob_chunk(t.p(), 0, {t.at("xyz"), 3}, 0), RTN_OK);
    ASSERT_EQ(mask_pass_table_end(t.p(), 8192), RTN_OK) << t.opt.out->message;
    std::string warnings;
    ASSERT_EQ(mask_pass_finish(t.p(), &warnings), RTN_OK) << t.opt.out->message;
    EXPECT_EQ(t.output(), blocks("<N:**><B:\xFF\xFF\xFF\xFF\xFF\xFF><B:\xFF\xFF\xFF><C:\x25\xCF\x25\xCF\x25><C:\xCF\x25\xCF>",
                                 "<S:***>"));
}

TEST(MaskPass, RulesSkipTheMasterTableAndUnmatchedRulesAreNamed)
{
    pass_case t(blocks("NAME1"), {"NAME", "NOSUCH:COL", "TYPO"});
    table master = make_table("SYS_EXPORT_SCHEMA_01", {{"NAME", COL_VARCHAR}});
    table emp = make_table("EMP", {{"NAME", COL_VARCHAR}});
    ASSERT_EQ(mask_pass_consumed(t.p(), 0, 4096), RTN_OK);
    ASSERT_EQ(mask_pass_table_begin(t.p(), master, true), RTN_OK);
    mask_span v{t.at("NAME1"), 5};
    ASSERT_EQ(mask_pass_value(t.p(), 0, &v, 1), RTN_OK);
    ASSERT_EQ(mask_pass_table_end(t.p(), 4096), RTN_OK);
    ASSERT_EQ(mask_pass_consumed(t.p(), 4096, 4096), RTN_OK);
    ASSERT_EQ(mask_pass_table_begin(t.p(), emp, false), RTN_OK);  // binds NAME, so it is not named below
    ASSERT_EQ(mask_pass_table_end(t.p(), 8192), RTN_OK);
    std::string warnings;
    ASSERT_EQ(mask_pass_finish(t.p(), &warnings), RTN_OK) << t.opt.out->message;
    EXPECT_EQ(t.output(), t.input);
    EXPECT_EQ(sjis_to_utf8(warnings), "WARNING: マスクルール(NOSUCH:COL)に一致するカラムがありませんでした。\n"
                                      "WARNING: マスクルール(TYPO)に一致するカラムがありませんでした。\n");
}

TEST(MaskPass, FailuresNameTheTableAndLeaveNoOutput)
{
    table raw = make_table("EMP", {{"ID", COL_NUMBER}, {"TAG", COL_RAW}});
    table other = make_table("DEPT", {{"TAG", COL_RAW}});
    struct {
        const char* name;
        std::vector<std::string> rules;
        int (*step)(pass_case& t, const table& raw, const table& other);
        int rc;
        std::string message;
    } cases[] = {
        {"rule on a RAW column", {"TAG"}, [](pass_case& t, const table& r, const table&) {
             return mask_pass_table_begin(t.p(), r, false); },
         RTN_UNSUPPORTED, "ERROR: マスク対象カラム(EMP.TAG)はサポート対象外のデータ型(RAW(16))です。"},
        {"refused table named by a rule", {"EMP:ID"}, [](pass_case& t, const table& r, const table&) {
             return mask_pass_table_refused(t.p(), r, RTN_UNSUPPORTED, "why"); },
         RTN_UNSUPPORTED, "ERROR: マスク対象テーブル(EMP)をマスクできません。(rc=-16 why)"},
        {"refused table with a ruled column", {"ID"}, [](pass_case& t, const table& r, const table&) {
             return mask_pass_table_refused(t.p(), r, RTN_OVERFLOW, "why"); },
         RTN_OVERFLOW, "ERROR: マスク対象テーブル(EMP)をマスクできません。(rc=-9 why)"},
        {"refused table no rule names", {"EMP:ID"}, [](pass_case& t, const table&, const table& o) {
             return mask_pass_table_refused(t.p(), o, RTN_UNSUPPORTED, "why"); },
         RTN_OK, ""},
        {"reader stops short of the table's end", {}, [](pass_case& t, const table& r, const table&) {
             mask_pass_consumed(t.p(), 0, 4000);
             mask_pass_table_begin(t.p(), r, false);
             return mask_pass_table_end(t.p(), 4096); },
         RTN_ERROR, "ERROR: 内部処理エラー(書込みアドレス不一致 address=0xfa0 table=EMP)"},
        {"reader skips bytes", {}, [](pass_case& t, const table&, const table&) {
             mask_pass_consumed(t.p(), 0, 10);
             return mask_pass_consumed(t.p(), 11, 10); },
         RTN_ERROR, "ERROR: 内部処理エラー(mask_pass_consumed() gap address=0xb table=)"},
        {"value behind the written bytes", {"ID"}, [](pass_case& t, const table& r, const table&) {
             mask_pass_table_begin(t.p(), r, false);
             mask_span late{200, 2}, early{100, 2};
             mask_pass_value(t.p(), 0, &late, 1);
             return mask_pass_value(t.p(), 0, &early, 1); },
         RTN_ERROR, "ERROR: 内部処理エラー(mask_copier offset=64 written=c8)"},
        {"value past the end of the dump", {"ID"}, [](pass_case& t, const table& r, const table&) {
             mask_pass_table_begin(t.p(), r, false);
             mask_span v{3 * 4096 - 1, 2};
             return mask_pass_value(t.p(), 0, &v, 1); },
         RTN_READ, "ERROR: ダンプファイル読み込みエラー (\"%IN%\")"},
    };
    for (const auto& c : cases) {
        pass_case t(blocks("x"), c.rules);
        int rc = c.step(t, raw, other);
        EXPECT_EQ(rc, c.rc) << c.name;
        std::string expected = c.message;
        if (size_t p = expected.find("%IN%"); p != std::string::npos) expected.replace(p, 4, t.opt.dump_file);
        EXPECT_EQ(sjis_to_utf8(t.opt.out->message), expected) << c.name;
        if (rc == RTN_OK) continue;
        // The run ends here: the pass is dropped and leaves nothing behind.
        t.pass.reset();
        EXPECT_TRUE(t.leftovers().empty()) << c.name;
    }
}
