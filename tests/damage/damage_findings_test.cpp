// Damage the long damage runs found, replayed with its expected end: either the run
// ends with status 255 and names exactly the tables it could not read whole, every other
// table coming out as from the whole dump, or the damage touched no data and every table
// comes out whole with status 0. A case of a real dump skips where the corpus is missing;
// the same fault shown on a synthetic dump runs everywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/codes.h"
#include "damage_run.h"
#include "run_program.h"
#include "tests/support/corpus_available.h"
#include "tools/fixture/fixture_file.h"

namespace fs = std::filesystem;

namespace {

// Two small tables; the first one's rows start with a text value, so that its first row
// can be found by that text.
const char* const CLASSIC = "dump classic\n"
                            "table APP.FIRST\ncolumn NAME VARCHAR2(20)\ncolumn ID NUMBER\n"
                            "row Europe | 1\nrow Americas | 2\n"
                            "table APP.SECOND\ncolumn ID NUMBER\nrow 3\n";

const char* const DATAPUMP = "dump datapump\n"
                             "table APP.FIRST\ncolumn ID NUMBER\nrow 1\nrow 2\n"
                             "table APP.SECOND\ncolumn NAME VARCHAR2(20)\ncolumn ID NUMBER\nrow Europe | 1\n"
                             "table APP.THIRD\ncolumn ID NUMBER\nrow 3\n";

enum class harm { flip, cut };  // four bytes inverted from the offset, or the file ends there

struct finding {
    const char* name;
    const char* dump;     // a corpus dump, or nullptr for `fixture`
    const char* fixture;  // a description the fixture builder takes
    const char* anchor;   // fixture: the damage is at this text's first occurrence ...
    long long at;         // ... plus this; corpus dump: the offset itself
    harm how;
    const char* damaged;  // the tables named, as the run names them; "" for every table whole
};

const finding FINDINGS[] = {
    // A value's length word: the table's later rows are lost.
    {"ClassicRowLengthWord", nullptr, CLASSIC, "Americas", -2, harm::flip, "(APP.FIRST)"},
    {"ClassicCutInRows", nullptr, CLASSIC, "Americas", 0, harm::cut, "(APP.FIRST)"},
    // Text of the header that nothing reads.
    {"ClassicHeaderText", nullptr, CLASSIC, "UNUSED", 0, harm::flip, ""},

    // An INSERT INTO no longer one (its start, or the line feed in front of it, inverted):
    // the table's CREATE TABLE came but its data never did.
    {"ClassicInsertOfFirstTable", nullptr, CLASSIC, "INSERT INTO \"FIRST\"", 0, harm::flip, "(APP.FIRST)"},
    {"ClassicInsertOfLastTable", nullptr, CLASSIC, "INSERT INTO \"SECOND\"", 0, harm::flip, "(APP.SECOND)"},
    {"ClassicInsertJoinedToCreate", nullptr, CLASSIC, "\nINSERT INTO \"SECOND\"", 0, harm::flip, "(APP.SECOND)"},
    {"CadPrinterInsert", "JabinGuo-CAD_Printer__EXPDAT.DMP", nullptr, nullptr, 1730, harm::flip, "(TEST.PAPER_SIZE)"},
    {"CadPrinterSecondInsert", "JabinGuo-CAD_Printer__EXPDAT.DMP", nullptr, nullptr, 3228, harm::flip, "(TEST.TASK)"},
    {"ProjectInsert", "alstndhffla-Project__project.dmp", nullptr, nullptr, 48759, harm::flip, "(SCOTT.EMP)"},
    {"ProjectInsertJoinedToCreate", "alstndhffla-Project__project.dmp", nullptr, nullptr, 66941, harm::flip,
     "(SCOTT.MEMBER)"},
    // A column type garbled in CREATE TABLE ("NUMBER" no longer a type) while the data
    // describes the column as a number.
    {"CadPrinterColumnType", "JabinGuo-CAD_Printer__EXPDAT.DMP", nullptr, nullptr, 2729, harm::flip, "(TEST.TASK)"},

    // 0xFF where the first row should start: an end word made up by damage, the rows
    // behind it then taken for statements.
    {"ClassicEndWordBeforeFirstRow", nullptr, CLASSIC, "Europe", -6, harm::flip, "(APP.FIRST)"},
    {"ProyectoRegions", "javierzc05-proyecto__hr.dmp", nullptr, nullptr, 31526, harm::flip, "(HR.REGIONS)"},
    {"FreeticCarModel", "freetic-oracle__EXPDAT.DMP", nullptr, nullptr, 5426, harm::flip, "(SCOTT.CAR_MODEL)"},

    // A column's TYPE_NUM start tag inverted: the column gets type number 0, which no
    // Oracle type has.
    {"DataPumpTypeNumber", nullptr, DATAPUMP, "<TYPE_NUM>", 0, harm::flip, "(APP.FIRST)"},
    // A value's length byte inverted: the row runs on through the zeros behind the rows and
    // the next table's document, which the scan must still find.
    {"DataPumpValueLengthRunsOn", nullptr, DATAPUMP, "Europe", -1, harm::flip, "(APP.SECOND)"},
    {"RideMasterTable", "ShreyanshPrasa-Ride__EXPDAT.DMP", nullptr, nullptr, 83300, harm::flip,
     "(SKY.SYS_EXPORT_SCHEMA_01)"},
};

void PrintTo(const finding& f, std::ostream* os)
{
    *os << f.name;
}

std::string source_bytes(const finding& f)
{
    if (f.dump != nullptr) return read_file(std::string(QL_CORPUS_DIR) + "/" + f.dump);
    byte_string bytes;
    std::string error;
    EXPECT_EQ(fixture_build_text(f.fixture, &bytes, &error), RTN_OK) << error;
    return std::string(bytes.begin(), bytes.end());
}

// The damage's offset; -1 when the anchor is not there.
long long offset_of(const finding& f, const std::string& bytes)
{
    if (f.dump != nullptr) return f.at;
    const size_t anchor = bytes.find(f.anchor);
    return anchor == std::string::npos ? -1 : static_cast<long long>(anchor) + f.at;
}

std::string damage(const finding& f, std::string bytes, size_t at)
{
    if (f.how == harm::cut) return bytes.substr(0, at);
    for (size_t i = at; i < at + 4 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
    return bytes;
}

class DamageFinding : public testing::TestWithParam<finding> {
protected:
    void TearDown() override
    {
        if (!work.empty()) fs::remove_all(work);
    }
    std::string work;
};

TEST_P(DamageFinding, EndsAsExpected)
{
    const finding& f = GetParam();
    if (f.dump != nullptr) QL_SKIP_WITHOUT_CORPUS(f.dump);
    work = temp_folder();
    const std::string bytes = source_bytes(f);
    const long long at = offset_of(f, bytes);
    ASSERT_GE(at, 0) << "no " << f.anchor << " in the dump";
    ASSERT_LT(at, static_cast<long long>(bytes.size()));

    write_file(work + "/whole.dmp", bytes);
    const conversion whole = convert_all(work + "/whole.dmp", work);
    ASSERT_EQ(whole.status, 0) << whole.err;
    write_file(work + "/damaged.dmp", damage(f, bytes, static_cast<size_t>(at)));
    const conversion c = convert_all(work + "/damaged.dmp", work);

    const std::string expected = f.damaged;
    EXPECT_EQ(c.status, expected.empty() ? 0 : 255) << c.err;
    EXPECT_EQ(named_damaged(c), expected) << c.err;
    // Every table the run does not name comes out whole; a cut dump says where it ends,
    // and the tables behind that are not there at all.
    conversion others = whole;
    for (const auto& [file, records] : whole.tables) {
        const std::string stem = fs::path(file).stem().string();
        const bool named = expected.find("." + stem + ")") != std::string::npos;
        if (named || (f.how == harm::cut && c.tables.count(file) == 0)) others.tables.erase(file);
    }
    EXPECT_EQ(short_tables(others, c), "") << c.err;
    if (f.how == harm::cut) {
        EXPECT_NE(c.err.find("終了レコードの前(" + std::to_string(at) + "バイト目)"), std::string::npos) << c.err;
    }
}

// The classic dump without the INSERT INTO and data of the tables from the first
// occurrence of `from` on, up to each one's end word and line feed.
std::string without_rows(const std::string& from)
{
    byte_string built;
    std::string error;
    EXPECT_EQ(fixture_build_text(CLASSIC, &built, &error), RTN_OK) << error;
    std::string bytes(built.begin(), built.end());
    for (size_t at = bytes.find(from); (at = bytes.find("INSERT INTO", at)) != std::string::npos;) {
        const size_t end = bytes.find("\xff\xff\n", at);
        if (end == std::string::npos) return {};
        bytes.erase(at, end + 3 - at);
    }
    return bytes;
}

// A dump exported without rows holds no INSERT INTO at all: its tables lost nothing.
TEST(DamageFindingTables, DumpWithoutRowsEndsWell)
{
    const std::string bytes = without_rows("CREATE TABLE");
    ASSERT_NE(bytes, "");
    const std::string work = temp_folder();
    write_file(work + "/rowless.dmp", bytes);
    const conversion c = convert_all(work + "/rowless.dmp", work);
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(named_damaged(c), "") << c.err;
    const program_run listing = run_program("quilcli", {"FILE=" + work + "/rowless.dmp", "LIST=Y"});
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find("正常終了 抽出可能テーブル数=2"), std::string::npos) << listing.out;
    fs::remove_all(work);
}

// An external table's rows lie outside the database: exp writes its CREATE TABLE and no
// INSERT INTO, among tables whose rows it does write.
TEST(DamageFindingTables, ExternalTableHasNoRowsToLose)
{
    const std::string rowless = without_rows("CREATE TABLE \"SECOND\"");
    ASSERT_NE(rowless, "");
    std::string external = rowless;
    external.insert(external.find('\n', external.find("CREATE TABLE \"SECOND\"")),
                    " ORGANIZATION EXTERNAL ( TYPE ORACLE_LOADER DEFAULT DIRECTORY \"DATA\" LOCATION ('second.csv'))");
    const std::string work = temp_folder();
    write_file(work + "/external.dmp", external);
    const conversion c = convert_all(work + "/external.dmp", work);
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(named_damaged(c), "") << c.err;
    EXPECT_EQ(c.tables.count("FIRST.csv") ? c.tables.at("FIRST.csv") : -1, 2);
    // Any other table of that dump without its INSERT INTO lost its rows.
    write_file(work + "/lost.dmp", rowless);
    EXPECT_EQ(named_damaged(convert_all(work + "/lost.dmp", work)), "(APP.SECOND)");
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Findings, DamageFinding, testing::ValuesIn(FINDINGS),
                         [](const testing::TestParamInfo<finding>& p) { return std::string(p.param.name); });

}  // namespace
