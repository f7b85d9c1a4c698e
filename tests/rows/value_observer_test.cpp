// The value observer sees a Data Pump dump the way a pass that rewrites it in place
// needs: every value's pieces hold exactly its stored bytes (a value split over a
// row-piece header in two pieces), LOB chunks point at their bytes, and the consumed
// runs cover the file once, in order, with each table's data end on a block boundary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datapump/datapump_driver.h"
#include "rows/row_hooks.h"
#include "tools/fixture/datapump_rows.h"
#include "writers/csv_writer.h"

namespace {

// Everything one conversion reports to the observer callbacks, which get a pointer to this struct
// as self. dump must be filled before the conversion starts, because the value and LOB callbacks
// cut their bytes out of it by offset.
struct watch {
    std::string dump;                 // the file's bytes
    std::map<std::string, std::string> values;  // "TABLE row column" -> bytes at its pieces
    std::map<std::string, int> piece_counts;
    std::vector<std::string> lob_chunks;  // "column@lob_offset:bytes"
    // End offset of the last consumed run, and so the offset where the next one has to start.
    int64_t consumed = 0;
    bool gap = false;
    std::vector<int64_t> data_ends;
    // Filled together with data_ends, so the same index in both describes the same table.
    std::vector<int64_t> consumed_at_data_end;
    std::vector<std::string> tables;

    // A piece that runs past the end of dump comes back shortened, and one that starts past the
    // end throws std::out_of_range.
    std::string at(dump_piece p) const { return dump.substr(static_cast<size_t>(p.offset), static_cast<size_t>(p.length)); }
};

std::string key_of(const std::string& table, uint64_t row, int column)
{
    return table + " " + std::to_string(row) + " " + std::to_string(column);
}

int on_consumed(void* self, dump_piece bytes, consumed_role)
{
    auto* w = static_cast<watch*>(self);
    // Starting from 0, both a skipped range and an overlap break this equality. The flag is never
    // reset, so one bad run is still seen after later runs line up again.
    if (bytes.offset != w->consumed) w->gap = true;
    w->consumed = bytes.offset + bytes.length;
    return RTN_OK;
}

int on_table(void* self, const table_plan& plan)
{
    static_cast<watch*>(self)->tables.push_back(plan.name);
    return RTN_OK;
}

int on_value(void* self, const observed_value& v)
{
    auto* w = static_cast<watch*>(self);
    std::string bytes;
    // Pieces are joined in the order given, so a value split as "C2" and "55" must come out as
    // "C255".
    for (int i = 0; i < v.piece_count; ++i) bytes += w->at(v.pieces[i]);
    std::string key = key_of(v.plan->name, v.row, v.column);
    // A second call for the same table, row and column would overwrite the first, so the map's
    // size counts distinct values, not calls.
    w->values[key] = bytes;
    w->piece_counts[key] = v.piece_count;
    return RTN_OK;
}

int on_lob(void* self, const observed_lob_chunk& c)
{
    auto* w = static_cast<watch*>(self);
    w->lob_chunks.push_back(std::to_string(c.column) + "@" + std::to_string(c.lob_offset) + ":" + w->at(c.piece));
    return RTN_OK;
}

int on_data_end(void* self, const table_plan&, int64_t offset)
{
    auto* w = static_cast<watch*>(self);
    w->data_ends.push_back(offset);
    w->consumed_at_data_end.push_back(w->consumed);
    return RTN_OK;
}

// Runs one whole conversion in its constructor: it builds a dump from the fixture tables, writes
// it to a fresh temporary directory and converts it with the watch callbacks attached. Tests then
// read rc and w.
struct observed_run {
    std::filesystem::path dir;
    watch w;
    int rc = RTN_OK;

    explicit observed_run(const std::vector<pump_fixture_table>& tables, const std::vector<uint8_t>& wanted = {})
    {
        // mkdtemp replaces the X characters in place, so the template has to be a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ql_observer_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        w.dump = pump_fixture_dump(tables);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the converter opens it.
        std::ofstream((dir / "f.dmp").string(), std::ios::binary) << w.dump;
        option opt{};
        catalogue cat{};
        option_setup(&opt);
        catalogue_setup(&cat);
        std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", (dir / "f.dmp").c_str());
        std::snprintf(opt.out_file, sizeof opt.out_file, "%s", (dir / "out.sql").c_str());
        opt.dump_kind = DUMP_KIND_DATAPUMP;
        opt.out_mode = OUT_MODE_ALL;
        opt.out_method = OUT_METHOD_SQL;
        bind_row_writer(&opt);
        value_observer o{&w, on_consumed, on_table, nullptr, on_value, on_lob, on_data_end};
        // With an empty list the observer keeps its initial setting, under which every column's
        // non-null values are reported.
        if (!wanted.empty()) {
            // The observer only borrows this array, with one flag per column: {0, 1} selects
            // column 1 alone. Like o and hooks, it has to stay alive until datapump_convert
            // returns.
            o.wanted = wanted.data();
            o.wanted_count = static_cast<int32_t>(wanted.size());
        }
        row_hooks hooks;
        hooks.observer = &o;
        opt.out->hooks = &hooks;
        rc = datapump_convert(&opt, &cat);
        catalogue_teardown(&cat);
        option_teardown(&opt);
    }
    ~observed_run()
    {
        std::error_code ec;
        // The error_code overload reports failure without throwing a filesystem error, which would
        // otherwise escape the destructor and end the test program.
        std::filesystem::remove_all(dir, ec);
    }
    // With no gap from offset 0 and the last run ending at the file size, each byte was consumed
    // exactly once. The loop passes when no data end was reported, so a test that depends on their
    // number has to check it separately.
    void expect_whole_file() const
    {
        EXPECT_FALSE(w.gap);
        EXPECT_EQ(w.consumed, static_cast<int64_t>(w.dump.size()));
        for (size_t i = 0; i < w.data_ends.size(); ++i) {
            EXPECT_EQ(w.data_ends[i] % 4096, 0);
            // The runs up to a table's data end must be reported before the data end itself, not
            // after it.
            EXPECT_EQ(w.consumed_at_data_end[i], w.data_ends[i]);
        }
    }
};

// Both ends are included, so names(256, 300) gives 45 encoded values.
std::vector<std::string> names(int from, int to)
{
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(pump_value("C" + std::to_string(i)));
    return v;
}

pump_fixture_table wide_table(const std::string& rows)
{
    pump_fixture_table t;
    t.name = "WIDE";
    // Names count from 1 but observed columns from 0, so C255 is column 254.
    for (int i = 1; i <= 300; ++i) t.columns.push_back({"C" + std::to_string(i), 1, 4000, 0, 0});
    t.rows = rows;
    return t;
}

TEST(ValueObserver, EveryValuesPiecesHoldItsStoredBytes)
{
    // Column 255 is stored as "C2" and "55" on both sides of a row-piece header.
    std::vector<std::string> first = names(1, 254);
    first.push_back(pump_value("C2"));
    // The tail of column 255 comes first here, so the two pieces store 255 + 46 = 301 parts for
    // 300 columns.
    std::vector<std::string> second{pump_value("55")};
    for (const auto& v : names(256, 300)) second.push_back(v);
    // Column 255 as 200 and 100 bytes: joined, it needs a wider length than its first part.
    const std::string a200(200, 'a'), b100(100, 'b');
    std::vector<std::string> long_first = first;
    long_first.back() = pump_value(a200);
    std::vector<std::string> long_second = second;
    long_second.front() = pump_value(b100);
    const struct {
        const char* what;
        std::string row;
        // Zero-based like the observed column; -1 matches no column, so every value is then
        // expected in one piece.
        int split_column;  // -1: none
        std::string c255;
    } cases[] = {
        {"one piece header", pump_row(8, names(1, 255)) + pump_piece(4, names(256, 300)), -1, "C255"},
        {"2-byte header, value split", pump_row(9, first) + pump_piece(4, second), 254, "C255"},
        {"4-byte header, value split", pump_row(25, first) + pump_piece(20, second, 4), 254, "C255"},
        {"three pieces", pump_row(8, names(1, 100)) + pump_piece(0, names(101, 200)) + pump_piece(4, names(201, 300)),
         -1, "C255"},
        {"split value grows past one length byte", pump_row(9, long_first) + pump_piece(4, long_second), 254,
         a200 + b100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same row is stored twice so that anything left over from a split value in row 1
        // would show up in row 2.
        observed_run r({wide_table(c.row + c.row + "\xFF")});
        ASSERT_EQ(r.rc, RTN_OK);
        // Two rows of 300 columns. This has to come before the lookups below, since operator[]
        // adds an empty entry for a missing key.
        ASSERT_EQ(r.w.values.size(), 600u);
        for (uint64_t row = 1; row <= 2; ++row) {
            for (int col = 0; col < 300; ++col) {
                std::string key = key_of("WIDE", row, col);
                EXPECT_EQ(r.w.values[key], col == 254 ? c.c255 : "C" + std::to_string(col + 1)) << key;
                EXPECT_EQ(r.w.piece_counts[key], col == c.split_column ? 2 : 1) << key;
            }
        }
        r.expect_whole_file();
    }
}

TEST(ValueObserver, LobChunksAndTablesAreToldInOrder)
{
    pump_fixture_table lobs;
    lobs.name = "L";
    lobs.columns = {{"ID", 2, 22, 0, 0}, {"DOC", 113, 4000, 0, 0}};
    // The row itself holds only ID; the LOB's chunks follow it. In row 2 the second chunk starts
    // at offset 300, right after the 300 bytes of the first.
    lobs.rows = pump_row(8, {pump_value(pump_small_number(1))}) + pump_lob({"0123456789abcdef"}) +
                pump_row(8, {pump_value(pump_small_number(2))}) + pump_lob({std::string(300, 'a'), "bbbb"}) + "\xFF";
    pump_fixture_table plain;
    plain.name = "P";
    plain.columns = {{"A", 1, 4000, 0, 0}, {"B", 1, 4000, 0, 0}};
    plain.rows = pump_row(60, {pump_value("x"), pump_null()}) + pump_row(60, {pump_value("yz"), pump_value("w")}) + "\xFF";
    observed_run r({lobs, plain});
    ASSERT_EQ(r.rc, RTN_OK);
    EXPECT_EQ(r.w.tables, (std::vector<std::string>{"L", "P"}));
    EXPECT_EQ(r.w.lob_chunks,
              (std::vector<std::string>{"1@0:0123456789abcdef", "1@0:" + std::string(300, 'a'), "1@300:bbbb"}));
    // NULLs and the LOB column have no value call.
    const std::map<std::string, std::string> values = {{"L 1 0", pump_small_number(1)},
                                                       {"L 2 0", pump_small_number(2)},
                                                       {"P 1 0", "x"},
                                                       {"P 2 0", "yz"},
                                                       {"P 2 1", "w"}};
    // Comparing the whole map also catches surplus calls, such as one for the NULL in row 1 of P.
    // Row numbers start again at 1 for each table.
    EXPECT_EQ(r.w.values, values);
    EXPECT_EQ(r.w.data_ends.size(), 2u);
    r.expect_whole_file();
}

TEST(ValueObserver, OnlyWantedColumnsGetValueCalls)
{
    pump_fixture_table t;
    t.name = "P";
    t.columns = {{"A", 1, 4000, 0, 0}, {"B", 1, 4000, 0, 0}, {"C", 1, 4000, 0, 0}};
    t.rows = pump_row(60, {pump_value("a1"), pump_value("b1"), pump_value("c1")}) +
             pump_row(60, {pump_value("a2"), pump_value("b2"), pump_value("c2")}) + "\xFF";
    // Column C lies beyond the wanted array: not wanted either.
    observed_run r({t}, {0, 1});
    ASSERT_EQ(r.rc, RTN_OK);
    const std::map<std::string, std::string> values = {{"P 1 1", "b1"}, {"P 2 1", "b2"}};
    EXPECT_EQ(r.w.values, values);
    // The wanted list limits value calls only; the consumed runs still have to cover the whole
    // file.
    r.expect_whole_file();
}

TEST(ValueObserver, EachLobValuesOffsetsStartAtZero)
{
    // The first value's chunk is followed by a chunk header that is not its last (04),
    // so the reader's running LOB count goes on into the second value.
    pump_fixture_table t;
    t.name = "TWO";
    t.columns = {{"ID", 2, 22, 0, 0}, {"A", 113, 4000, 0, 0}, {"B", 113, 4000, 0, 0}};
    // The explicit length 3 keeps the trailing zero byte, which would otherwise end the string.
    t.rows = pump_row(8, {pump_value(pump_small_number(1))}) + pump_lob({"abc"}) + std::string("\x04\x01\x00", 3) +
             pump_lob({"defg", "hi"}) + "\xFF";
    observed_run r({t});
    ASSERT_EQ(r.rc, RTN_OK);
    // Column 2 starts again at 0 and its second chunk follows the 4 bytes of "defg". A count
    // carried over from the 3 bytes of "abc" would give 3 and 7 instead.
    EXPECT_EQ(r.w.lob_chunks, (std::vector<std::string>{"1@0:abc", "2@0:defg", "2@4:hi"}));
    r.expect_whole_file();
}

}  // namespace
