// quilmask's walk over whole dumps: copies, listings and run files, on real dumps and on
// dumps from the fixture builder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "tests/corpus_available.h"
#include "mask/mask_arguments.h"
#include "mask/mask_driver.h"
#include "mask/mask_settings.h"
#include "run_program.h"
#include "tools/fixture/fixture_file.h"

namespace {

const std::string CORPUS = QL_CORPUS_DIR;

// The Data Pump dumps the corpus manifest names.
std::vector<std::string> corpus_datapump_dumps()
{
    std::vector<std::string> files;
    std::ifstream manifest(CORPUS + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
        if (f.size() > 6 && f[6] == "datapump") files.push_back(f[0]);
    }
    return files;
}

struct temp_dir {
    std::string path = temp_folder();
    ~temp_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

std::string build_dump(const std::string& dir, const std::string& description)
{
    std::string path = dir + "/in.dmp";
    std::string error;
    EXPECT_EQ(fixture_write_dump(path, description, &error), RTN_OK) << error;
    return path;
}

const char* const kPeople =
    "dump datapump\n"
    "charset AL32UTF8\n"
    "table SCOTT.PEOPLE\n"
    "column ID NUMBER\n"
    "column NAME VARCHAR2(200)\n"
    "column TAG RAW(4)\n"
    "column PIC BLOB\n"
    "row 7 | あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんアイウエオカキ | 0A0B | 0102\n"
    "row 8 | Bob | NULL | NULL\n"
    "table SCOTT.EMPTY\n"
    "column D DATE\n";

}  // namespace

TEST(MaskDriver, WithoutRulesEveryRealDataPumpDumpIsCopiedByteForByte)
{
    std::vector<std::string> dumps = corpus_datapump_dumps();
    if (dumps.empty()) GTEST_SKIP() << CORPUS << " is missing: the real dumps cannot be checked here";
    temp_dir dir;
    for (const std::string& file : dumps) {
        std::string out = dir.path + "/out.dmp";
        program_run r = run_program("quilmask", {"FILE=" + CORPUS + "/" + file, "OUT_FILE=" + out, "OBJECT=NO_SUCH:COL"});
        EXPECT_EQ(r.status, 0) << file << r.err;
        EXPECT_EQ(r.err, "WARNING: マスクルール(NO_SUCH:COL)に一致するカラムがありませんでした。\n") << file;
        EXPECT_TRUE(read_file(out) == read_file(CORPUS + "/" + file)) << file;
        std::remove(out.c_str());
    }
}

TEST(MaskDriver, ListingShowsMaskableColumnsWithFirstRowSamples)
{
    temp_dir dir;
    std::string in = build_dump(dir.path, kPeople);
    program_run r = run_program("quilmask", {"FILE=" + in, "LIST=Y"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The sample stops at 100 Shift-JIS bytes, between two characters.
    std::string name = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんアイウエ";
    char expected[2048];
    std::snprintf(expected, sizeof expected,
                  "\n[ PEOPLE ]\n\n"
                  "%-30s %-30s %-30s %s\n%-30s %-30s %-30s %s\n%-30s %-30s %-30s %s\n"
                  "\n[ EMPTY ]\n\n"
                  "%-30s %-30s %-30s %s\n",
                  "ID", "NUMBER", "PEOPLE", "7", "NAME", "VARCHAR2(200)", "PEOPLE", name.c_str(), "PIC", "BLOB",
                  "PEOPLE", "【BLOB】", "D", "DATE", "EMPTY", "");
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(access((dir.path + "/mask_expdp.dmp").c_str(), F_OK), -1);
}

TEST(MaskDriver, ListingOfARealDumpHidesTheMasterTable)
{
    const char* file = "ShreyanshPrasa-Ride__EXPDAT.DMP";
    QL_SKIP_WITHOUT_CORPUS(file);
    program_run r = run_program("quilmask", {"FILE=" + CORPUS + "/" + file, "LIST=Y"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n[ CUSTOMER ]\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n[ DETAIL ]\n"), std::string::npos);
    EXPECT_NE(r.out.find("V_NAME                         VARCHAR2(30)                   CUSTOMER                       Mahindra"),
              std::string::npos);
    EXPECT_EQ(r.out.find("SYS_EXPORT"), std::string::npos);
}

TEST(MaskDriver, RunFileNamesTheFirstTableAndNeedsItsStamp)
{
    temp_dir dir;
    std::string in = build_dump(dir.path, kPeople);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    static option opt;
    ASSERT_EQ(mask_option_setup(&opt), RTN_OK);
    std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", in.c_str());
    opt.out_mode = MASK_OUT_RUN_FILE;
    mask_settings ms;
    mask_settings_init(&ms);
    mask_random rng;
    mask_random_seed(&rng, 1);

    EXPECT_EQ(mask_run(&opt, &ms, &rng), RTN_OPEN);
    EXPECT_EQ(sjis_to_utf8(opt.message), "ERROR: (timestamp.txt) オープンエラー");
    write_file("timestamp.txt", "20261217\r\n");
    EXPECT_EQ(mask_run(&opt, &ms, &rng), RTN_OK) << opt.message;
    struct stat st {};
    EXPECT_EQ(stat("5_run_qlm.sh", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    std::string script = read_file("5_run_qlm.sh");
    for (const char* part : {"RANDOM_TABLE_", "20261217", "PEOPLE:ID@", "PEOPLE:NAME@", "PEOPLE:PIC@FILL"}) {
        EXPECT_NE(script.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(script.find("TAG"), std::string::npos);
    EXPECT_EQ(script.find("EMPTY"), std::string::npos);
    ASSERT_EQ(chdir(cwd), 0);
    option_teardown(&opt);
}

TEST(MaskDriver, DumpsThatAreNotWholeBlocksAreRefused)
{
    temp_dir dir;
    std::string in = build_dump(dir.path, std::string(kPeople) + "truncate -100\n");
    program_run r = run_program("quilmask", {"FILE=" + in, "OUT_FILE=" + dir.path + "/out.dmp"});
    EXPECT_EQ(r.status, 255);
    struct stat st {};
    ASSERT_EQ(stat(in.c_str(), &st), 0);
    char expected[512];
    std::snprintf(expected, sizeof expected, "ERROR: 内部処理エラー(fread() %s address=[%llx])\n", in.c_str(),
                  static_cast<unsigned long long>(st.st_size / 4096 * 4096));
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(access((dir.path + "/out.dmp").c_str(), F_OK), -1);
}
