// Synthetic Data Pump dumps through the driver: each row form rebuilds the values it
// stores, and the selection, skipping and LOB-file rules hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pump_test_support.h"
#include "tests/captured_lobs.h"
#include "tools/fixture/datapump_rows.h"

namespace {

pump_fixture_column varchar(const std::string& name) { return {name, 1, 4000, 0, 0}; }
pump_fixture_column number(const std::string& name) { return {name, 2, 22, 0, 0}; }
pump_fixture_column blob(const std::string& name) { return {name, 113, 4000, 0, 0}; }

// The rows go in as raw bytes, so the caller also supplies the byte that ends the table's data.
pump_fixture_table two_columns(const std::string& rows, const std::string& name = "T")
{
    pump_fixture_table t;
    t.name = name;
    t.columns = {varchar("A"), varchar("B")};
    t.rows = rows;
    return t;
}

// A fixture dump in a temporary folder and a run over it.
struct fixture_run {
    // The folder is declared before the run and so outlives it; the dump and out.csv both live
    // there.
    pump_temp_folder folder;
    pump_run r;
    explicit fixture_run(const std::vector<pump_fixture_table>& tables)
    {
        std::string path = folder.file("fixture.dmp");
        write_file(path, pump_fixture_dump(tables));
        r.dump_file(path);
    }
    // Runs with one output file and returns its lines.
    std::vector<std::string> csv(int expected_rc = RTN_OK)
    {
        r.out_file(folder.file("out.csv"));
        // Not an ASSERT: a run that is meant to fail still returns the lines it wrote before the
        // fault.
        EXPECT_EQ(r.run(), expected_rc) << r.message;
        return pump_lines(read_file(folder.file("out.csv")));
    }
};

std::vector<std::string> csv_of(const std::vector<pump_fixture_table>& tables)
{
    fixture_run f(tables);
    return f.csv();
}

// The NULL in B shows in the text as an empty field without quotes, so the row reads "AB", with
// nothing behind the comma.
std::string rows_ab_null(int flag) { return pump_row(flag, {pump_value("AB"), pump_null()}) + "\xFF"; }

TEST(RowStream, EveryRowFlagRebuildsTheSameValues)
{
    for (int flag : {8, 12, 24, 28, 44, 60}) {
        SCOPED_TRACE(flag);
        // The zero byte behind 0xFF must neither add a line nor turn the run into an error.
        std::vector<std::string> lines = csv_of({two_columns(rows_ab_null(flag) + std::string(1, '\0'))});
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "A,B");
        EXPECT_EQ(lines[1], "\"AB\",");
    }
}

TEST(RowStream, DataEndsAtFfOrAtZeroBetweenRows)
{
    // A leading 0 is no end (no row yet); 0xFF at once is an empty table. A row behind
    // the end is not read, and tells that the end was damage: the table is not whole.
    std::string zero_first = std::string(1, '\0') + pump_row(60, {pump_value("X"), pump_value("Y")}) +
                             pump_row(60, {pump_value("Z"), pump_null()}) + std::string(1, '\0');
    // Both rows come out although the data starts with a zero byte; the zero behind the second row
    // ends the table.
    std::vector<std::string> lines = csv_of({two_columns(zero_first)});
    EXPECT_EQ(lines, (std::vector<std::string>{"A,B", "\"X\",\"Y\"", "\"Z\","}));
    fixture_run behind({two_columns(zero_first + pump_row(60, {pump_value("NOT"), pump_value("READ")}))});
    testing::internal::CaptureStderr();
    // The rows before the early end are still written, so the lines equal those of the whole table
    // and only the return code differs.
    EXPECT_EQ(behind.csv(RTN_ERROR), lines);
    testing::internal::GetCapturedStderr();
    // The empty table stands first, so this also shows that reading goes on with the table behind
    // it. T still gets a file, holding just the head line.
    fixture_run empty({two_columns("\xFF"), two_columns(rows_ab_null(60), "U")});
    empty.r.all(empty.folder.path.string());
    ASSERT_EQ(empty.r.run(), RTN_OK) << empty.r.message;
    EXPECT_TRUE(std::filesystem::exists(empty.folder.file("T.csv")));
    EXPECT_EQ(pump_lines(read_file(empty.folder.file("T.csv"))), (std::vector<std::string>{"A,B"}));
    EXPECT_EQ(pump_lines(read_file(empty.folder.file("U.csv"))).size(), 2u);
}

TEST(RowStream, DumpCutInsideARowIsAReadError)
{
    // Bytes 1 between rows are passed over; the row header fills the block's last bytes
    // and the file ends there.
    pump_fixture_table t = two_columns("");
    size_t used = pump_fixture_document(t).size();
    // Keeps the filler length below from wrapping, since it is computed unsigned.
    ASSERT_LT(used, 4000u);
    // Puts the row's first 4 bytes at the end of the 4096-byte block: a document of 1000 bytes
    // gets 3092 bytes of filler, and the row starts at 4092.
    t.rows = std::string(4096 - used - 4, '\x01') + pump_row(60, {pump_value("X"), pump_value("Y")});
    fixture_run f({t});
    std::string path = f.folder.file("fixture.dmp");
    // Keeps two blocks of 4096 bytes. The cut falls right behind the row header, so the values it
    // announces are gone.
    write_file(path, read_file(path).substr(0, 8192));
    f.csv(RTN_READ);
    EXPECT_NE(f.r.message.find("fixture.dmp"), std::string::npos) << f.r.message;
}

TEST(RowStream, LongColumnCarriesItsTwoByteLength)
{
    std::string long_value(256, 'x');
    std::string rows = pump_row(60, {pump_value(long_value), pump_value("B")}) + "\xFF";
    // Makes sure the fixture really uses the long form: behind the 4-byte row header stand the
    // mark 0xFE and the length 256 as 01 00, high byte first.
    ASSERT_EQ(rows.substr(4, 3), std::string("\xFE\x01\x00", 3));
    std::vector<std::string> lines = csv_of({two_columns(rows)});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "\"" + long_value + "\",\"B\"");
}

// A table of 300 columns C1..C300 whose values are their own names.
pump_fixture_table wide_table(const std::string& rows)
{
    // More columns than the 255 one row piece can hold, so a full row needs at least two pieces.
    pump_fixture_table t;
    t.name = "WIDE";
    for (int i = 1; i <= 300; ++i) t.columns.push_back(varchar(std::string("C").append(std::to_string(i))));
    t.rows = rows;
    return t;
}

std::vector<std::string> names(int from, int to)
{
    // Both ends are included, and the entries are already in their stored form, ready for pump_row
    // or pump_piece.
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(pump_value(std::string("C").append(std::to_string(i))));
    return v;
}

// Only column 255 can differ from its own name, because it is the one that split_row divides.
std::string expected_wide_line(const std::string& c255 = "C255")
{
    std::string line;
    for (int i = 1; i <= 300; ++i) line += (i > 1 ? ",\"" : "\"") + (i == 255 ? c255 : "C" + std::to_string(i)) + "\"";
    return line;
}

// Column 255 is stored as `first` and `second` on both sides of the header (entries as
// they stand in the dump).
std::string split_row(int flag, int width, int last_f, const std::string& first = pump_value("C2"),
                      const std::string& second = pump_value("55"))
{
    // The first piece has 255 entries, 254 whole values and the start of C255. The second has 46:
    // the rest of C255 and then C256 to C300. By default "C2" and "55" join to "C255".
    std::vector<std::string> before = names(1, 254);
    before.push_back(first);
    std::vector<std::string> after{second};
    for (const auto& v : names(256, 300)) after.push_back(v);
    return pump_row(flag, before) + pump_piece(last_f, after, width);
}

TEST(RowStream, DumpCutInsideAMetadataDocumentIsAReadError)
{
    fixture_run f({wide_table("\xFF")});
    std::string path = f.folder.file("fixture.dmp");
    // Leaves three blocks of the dump, too few for a document that describes 300 columns, so the
    // file ends before the row data is reached.
    write_file(path, read_file(path).substr(0, 3 * 4096));
    f.csv(RTN_READ);
    EXPECT_NE(f.r.message.find("fixture.dmp"), std::string::npos) << f.r.message;
}

TEST(RowStream, RowPiecesOfWideTablesJoinSplitValues)
{
    struct piece_case {
        const char* what;
        std::string rows;
        std::string c255;
    };
    std::vector<std::string> first_piece = names(1, 255);
    // 200 and 100 bytes each fit a one-byte length, but their joined 300 do not; two parts of 300
    // need the two-byte form from the start.
    const std::string a200(200, 'a'), b100(100, 'b'), a300(300, 'a');
    // Split rows carry the flag 9 or 25 where whole ones carry 8 or 24. The width given to
    // split_row has to go with the flags: 2 with 9 and 4, 4 with 25 and 20.
    const piece_case cases[] = {
        {"2-byte header, no split", pump_row(8, first_piece) + pump_piece(4, names(256, 300)), "C255"},
        {"2-byte header, value split", split_row(9, 2, 4), "C255"},
        {"4-byte header, value split", split_row(25, 4, 20), "C255"},
        {"4-byte header, no split", pump_row(24, first_piece) + pump_piece(20, names(256, 300), 4), "C255"},
        {"three pieces", pump_row(8, names(1, 100)) + pump_piece(0, names(101, 200)) + pump_piece(4, names(201, 300)),
         "C255"},
        // The joined value outgrows the one-byte length its first part had.
        {"split value grows past one length byte", split_row(9, 2, 4, pump_value(a200), pump_value(b100)),
         a200 + b100},
        {"split value with two-byte lengths", split_row(25, 4, 20, pump_value(a300), pump_value(a300)), a300 + a300},
        // A NULL before the header is taken over by the continuation behind it.
        {"NULL split over the header", split_row(9, 2, 4, pump_null(), pump_value("C255")), "C255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is stored twice, so anything left over from joining the first one would spoil
        // the second.
        std::string rows = c.rows + c.rows + "\xFF";
        std::vector<std::string> lines = csv_of({wide_table(rows)});
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], expected_wide_line(c.c255));
        EXPECT_EQ(lines[2], expected_wide_line(c.c255));
    }
}

TEST(RowStream, SplitValueWithoutItsContinuationIsAFormatFault)
{
    // "C2" opens a split value, but the next piece starts with a NULL where the rest should be.
    // The reverse order, a NULL and then a value, is accepted in the test above.
    fixture_run f({wide_table(split_row(9, 2, 4, pump_value("C2"), pump_null()) + "\xFF")});
    f.r.out_file(f.folder.file("out.csv"));
    testing::internal::CaptureStderr();
    // Called directly and not through csv(), because no particular code is required, only one
    // other than RTN_OK.
    int rc = f.r.run();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(rc, RTN_OK);
    // The table is passed over with the fault's detail.
    EXPECT_NE(said.find("invalid null location"), std::string::npos) << said;
}

TEST(RowStream, TextIsConvertedFromTheTablesCharacterSet)
{
    // Columns without CHARSETID hold text in the table's set.
    pump_fixture_table t = two_columns(pump_row(60, {pump_value("\xc6\xfc\xcb\xdc"), pump_value("A")}) + "\xFF");
    t.charset = "JA16EUC";
    fixture_run f({t});
    // Needed for the comparison below, as the run would otherwise write Shift-JIS.
    f.r.opt.out_charset = CS_UTF8;
    std::vector<std::string> lines = f.csv();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "\"日本\",\"A\"");
}

pump_fixture_table lob_table(const std::string& name = "L")
{
    pump_fixture_table t;
    t.name = name;
    t.columns = {number("ID"), blob("DOC")};
    std::string many(300, 'a');
    // Four rows with different LOB forms: one chunk, none, two chunks (300 and 4 bytes), and a
    // value written out by hand. The 0xFF behind row 2 takes the place of its LOB and does not end
    // the table, since rows 3 and 4 must still be read. Row 4 has a 2-byte header and the length
    // 16 in the two-byte form, 0xFE 00 10.
    t.rows = pump_row(8, {pump_value(pump_small_number(1))}) + pump_lob({"0123456789abcdef"}) +
             pump_row(8, {pump_value(pump_small_number(2))}) + "\xFF" +
             pump_row(8, {pump_value(pump_small_number(3))}) + pump_lob({many, "bbbb"}) +
             std::string("\x0C\x02", 2) + pump_value(pump_small_number(4)) + std::string("\xFE\x00\x10", 3) +
             "single chunk 16B" + "\xFF";
    return t;
}

std::map<std::string, std::string> files_in(const pump_temp_folder& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder.path)) {
        // Keyed by the name without its extension, so the tests do not depend on which one the LOB
        // files get. The map's order also hides that of the directory.
        files[e.path().stem().string()] = read_file(e.path().string());
    }
    return files;
}

TEST(RowStream, LobChunksEndTheirValueAndTheRow)
{
    std::vector<std::string> ids;
    // Only the ID in front of the first comma is compared. A LOB end read wrongly would shift the
    // rows behind it, and their IDs would not come out as 1 to 4.
    for (const std::string& line : csv_of({lob_table()})) ids.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(ids, (std::vector<std::string>{"ID", "\"1\"", "\"2\"", "\"3\"", "\"4\""}));
    fixture_run f({lob_table()});
    // A folder apart from the fixture's, so that files_in finds LOB files and not the dump.
    pump_temp_folder lobs;
    // Written in lower case on purpose of the check: the column is called DOC and has to be found
    // all the same.
    f.r.lob_column("doc", lobs.path.string());
    ASSERT_EQ(f.r.run(), RTN_OK) << f.r.message;
    std::map<std::string, std::string> files = files_in(lobs);
    // Row 2 has no LOB and gets no file; the two chunks of row 3 are joined in one.
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"1", "0123456789abcdef"},
                                                         {"3", std::string(300, 'a') + "bbbb"},
                                                         {"4", "single chunk 16B"}}));
}

TEST(RowStream, LobBytesAreKeptPerRowForASinkThatWantsThem)
{
    fixture_run f({lob_table()});
    captured_lobs seen;
    // With hooks already set, run() binds no text writer and does not reset them, so the second
    // run below reaches the same sink.
    f.r.opt.out->hooks = &seen.hooks;
    ASSERT_EQ(f.r.run(), RTN_OK) << f.r.message;
    using kept = std::vector<std::string>;
    // The row without a LOB still has its entry, an empty one, so entries and rows stay in step.
    EXPECT_EQ(seen.rows, (std::vector<kept>{{"1:0123456789abcdef"},
                                            {},
                                            {"1:" + std::string(300, 'a') + "bbbb"},
                                            {"1:single chunk 16B"}}));
    // Without the wish the rows carry no LOB bytes.
    seen.sink.wants_lobs = false;
    // Emptied first, so that the count below covers the second run alone.
    seen.rows.clear();
    ASSERT_EQ(f.r.run(), RTN_OK) << f.r.message;
    // Four empty entries: the rows themselves must still arrive.
    EXPECT_EQ(seen.rows, (std::vector<kept>(4)));
}

TEST(RowStream, LobRunSkipsTablesWithoutTheColumn)
{
    // The table without DOC comes first, so the run has to get past its rows to reach the LOBs.
    fixture_run f({two_columns(rows_ab_null(60), "PLAIN"), lob_table()});
    pump_temp_folder lobs;
    f.r.lob_column("DOC", lobs.path.string());
    testing::internal::CaptureStderr();
    int rc = f.r.run();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(rc, RTN_OK) << f.r.message;
    // The skipped table is named on stderr, yet the run counts as a success.
    EXPECT_NE(err.find("PLAIN"), std::string::npos) << err;
    EXPECT_EQ(files_in(lobs).size(), 3u);
}

TEST(RowStream, HiddenColumnsTakeNoValue)
{
    pump_fixture_table t = two_columns(pump_row(60, {pump_value("a"), pump_value("b")}) + "\xFF");
    // Stands between A and B while the row stores just two values. If it took one, "b" would land
    // in the hidden column and B would be left without its value.
    t.columns.insert(t.columns.begin() + 1, {"SYS_NC00002$", 1, 10, 0, 0});
    EXPECT_EQ(csv_of({t}), (std::vector<std::string>{"A,B", "\"a\",\"b\""}));
}

// A CLOB whose character set is UTF-16 is national text: its LOB files hold that text in
// the run's character set (Shift-JIS by default), as text columns do.
TEST(RowStream, NationalClobLobFilesHoldItsText)
{
    pump_fixture_table t;
    t.name = "N";
    // Type 112 is a CLOB, and the last number, 2000, is Oracle's id of AL16UTF16.
    t.columns = {number("ID"), {"DOC", 112, 4000, 0, 2000}};
    std::string utf16("\x65\xe5\x67\x2c", 4);  // 日本 in UTF-16 big-endian
    t.rows = pump_row(8, {pump_value(pump_small_number(1))}) + pump_lob({utf16}) + "\xFF";
    fixture_run f({t});
    pump_temp_folder lobs;
    f.r.lob_column("DOC", lobs.path.string());
    ASSERT_EQ(f.r.run(), RTN_OK) << f.r.message;
    // 日本 again, now as Shift-JIS: the four UTF-16 bytes 65 E5 67 2C have become 93 FA 96 7B.
    EXPECT_EQ(files_in(lobs), (std::map<std::string, std::string>{{"1", "\x93\xFA\x96\x7B"}}));
}

TEST(RowStream, LongRawValueEndsItsRow)
{
    pump_fixture_table t;
    t.name = "LR";
    t.columns = {number("ID"), {"PIC", 24, 0, 0, 0}};
    // The values of the type 24 column are stored as chunks like a LOB's. Row 2 follows the first
    // value directly, with no byte between to mark the row's end, and its own value comes in two
    // chunks.
    t.rows = pump_row(8, {pump_value(pump_small_number(1))}) + pump_lob({std::string(400, 'p')}) +
             pump_row(8, {pump_value(pump_small_number(2))}) + pump_lob({"q", "r"}) + "\xFF";
    std::vector<std::string> ids;
    for (const std::string& line : csv_of({t})) ids.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(ids, (std::vector<std::string>{"ID", "\"1\"", "\"2\""}));
}

}  // namespace
