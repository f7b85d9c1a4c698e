// quilmask's walk over whole dumps: copies, listings and run files, on real dumps and on
// dumps from the fixture builder. Every real Data Pump dump is also masked with a rule on
// every maskable column: the copy keeps the input's size and layout, the converter reads it
// like the input, every unruled value comes out the same and every ruled one masked. The
// layout check walks the dump's blocks on its own, apart from the masking code.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "tests/support/corpus_available.h"
#include "tests/support/corpus_manifest.h"
#include "mask/mask_arguments.h"
#include "mask/mask_driver.h"
#include "mask/mask_settings.h"
#include "run_program.h"
#include "tools/fixture/datapump_rows.h"
#include "tools/fixture/fixture_file.h"

namespace {

const std::string CORPUS = QL_CORPUS_DIR;

// The Data Pump dumps the corpus manifest names.
std::vector<std::string> corpus_datapump_dumps()
{
    std::vector<std::string> files;
    for (const corpus_entry& d : corpus_manifest()) {
        if (d.kind == "datapump") files.push_back(d.file);
    }
    return files;
}

// A folder that lives as long as the test's scope; the destructor runs on an early return from a
// failed ASSERT too.
struct temp_dir {
    std::string path = temp_folder();
    ~temp_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Writes to the fixed name in.dmp, so a second dump in the same folder replaces the first. A
// failed build is reported but the path is still returned.
std::string build_dump(const std::string& dir, const std::string& description)
{
    std::string path = dir + "/in.dmp";
    std::string error;
    EXPECT_EQ(fixture_write_dump(path, description, &error), RTN_OK) << error;
    return path;
}

// Takes off the padding at the end and leaves leading blanks. A field of blanks alone becomes
// empty.
std::string trim(const std::string& s)
{
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// TABLE -> ruled columns, from the filter's own listing (fields of 30 bytes).
std::map<std::string, std::set<std::string>> maskable_columns(const std::string& dump)
{
    program_run r = run_program("quilmask", {"FILE=" + dump, "LIST=Y"});
    EXPECT_EQ(r.status, 0) << dump << r.err;
    std::map<std::string, std::set<std::string>> columns;
    std::stringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // Three fields of 30 with a blank after the first and second need 92 bytes, which puts the
        // table name at 62. Empty lines and the "[ TABLE ]" headings are passed over.
        if (line.size() < 92 || line[0] == '[') continue;
        columns[trim(line.substr(62, 30))].insert(trim(line.substr(0, 30)));
    }
    return columns;
}

// One CSV file into records of fields; quoted fields may hold line feeds. A NULL is an
// unquoted empty field and comes back as "\x01NULL".
std::vector<std::vector<std::string>> read_csv(const std::string& path)
{
    std::string text = read_file(path);
    // Parsing starts with one open record, and each line feed outside quotes opens the next.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false, in_quotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (in_quotes) {
            // A doubled quote within quotes stands for one quote, so the second is skipped: "a""b"
            // reads as a"b.
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                in_quotes = false;
            } else {
                field += ch;
            }
        } else if (ch == '"') {
            // The quoted flag outlives the closing quote, until the field ends. It is what tells
            // an empty string, written as "", from a NULL.
            in_quotes = quoted = true;
        } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else if (ch == ',' || ch == '\n') {
            rows.back().push_back(quoted || !field.empty() ? field : "\x01NULL");
            field.clear();
            quoted = false;
            if (ch == '\n') rows.emplace_back();
        } else {
            field += ch;
        }
    }
    // The line feed of the last record has opened one more, empty record, which goes here. An
    // empty file therefore gives no records at all.
    rows.pop_back();
    return rows;
}

// The names come in the order the directory yields them, so two lists can't be compared item by
// item. A folder that can't be opened gives an empty list.
std::vector<std::string> files_in(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (d != nullptr && (errno = 0, true)) {
        dirent* e = readdir(d);
        if (e == nullptr) break;
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    if (d != nullptr) closedir(d);
    return names;
}

// A value the mask leaves as it was: text of mask characters only (any non-ASCII
// character counts, the multibyte masks being those), or a number whose digits are nines
// up to its last significant one (900 is FILL's 900; FILL leaves 0 as it is).
bool looks_masked(const std::string& v)
{
    bool text = true, number = true;
    // The bytes are taken as unsigned because those of a multibyte character would be negative in
    // a signed char and pass for ASCII.
    for (unsigned char ch : v) {
        if (ch != '*' && ch != ' ' && ch < 0x80) text = false;
        if (ch != '9' && ch != '0' && ch != '-' && ch != '.') number = false;
    }
    // An empty value counts as masked text. For -99.9 both searches stop at the first 9; for 0
    // both find nothing and agree as well. A value such as 120 has already lost the number flag at
    // its 1.
    return text || (number && v.find_first_of("123456789") == v.find('9'));
}

// The offsets where each metadata document starts and ends, found by scanning blocks for
// the XML declaration at byte 2 and the document's end tag.
std::vector<std::pair<size_t, size_t>> metadata_spans(const std::string& dump)
{
    std::vector<std::pair<size_t, size_t>> spans;
    // The bound admits whole blocks only, so the comparison at b + 2 stays inside the dump.
    for (size_t b = 0; b + 4096 <= dump.size(); b += 4096) {
        if (dump.compare(b + 2, 15, "<?xml version=\"") != 0) continue;
        size_t end = dump.find("</ROWSET>", b);
        if (end == std::string::npos) break;
        // The end tag is nine bytes long, so the second offset is the one just past the document.
        spans.push_back({b, end + 9});
        // Goes back to the start of the block where the document ends, and the loop's step then
        // moves to the next one. A document that ends at 9000 sets b to 8192, and the scan resumes
        // at 12288.
        b = (end + 9) / 4096 * 4096;
    }
    return spans;
}

// Two tables for the listing and run file tests. TAG is a RAW column, which can't be masked and
// must not show up in either. The first NAME has 53 two-byte Shift-JIS characters, 106 bytes, to
// overrun the listing's sample. EMPTY has a column but no row to sample.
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

struct seeded_mask {
    int rc = RTN_OK;
    std::string message;
    std::string out;  // the masked dump, empty when the run failed
};

// Masks `in` in this process with the rules (TABLE:COLUMN@METHOD) and a fixed seed, by
// the pass's own row walk or with the reader taking every ruled table.
seeded_mask mask_seeded(const std::string& in, const std::string& out, const std::vector<std::string>& rules,
                        bool row_walk)
{
    auto opt = std::make_unique<option>();
    EXPECT_EQ(mask_option_setup(opt.get()), RTN_OK);
    std::snprintf(opt->dump_file, sizeof opt->dump_file, "%s", in.c_str());
    std::snprintf(opt->out_file, sizeof opt->out_file, "%s", out.c_str());
    mask_settings ms;
    mask_settings_init(&ms);
    for (const std::string& r : rules) {
        std::string message;
        EXPECT_EQ(mask_parse_rule(r, &ms, &message), RTN_OK) << r << message;
    }
    ms.row_walk = row_walk;
    mask_random rng;
    // The same seed for both ways of masking: their outputs can agree only if both draw the same
    // random values for the same data.
    mask_random_seed(&rng, 20261218);
    seeded_mask m;
    m.rc = mask_run(opt.get(), &ms, &rng);
    // The message is reached through the option, so it is copied before the teardown.
    m.message = opt->out->message;
    option_teardown(opt.get());
    if (m.rc == RTN_OK) m.out = read_file(out);
    // The output is removed after a failed run as well, so nothing is left in the folder for a
    // later run to pick up.
    unlink(out.c_str());
    return m;
}

// Both ways end alike: the same masked bytes, or the same failure. Returns the code.
int expect_walk_masks_as_reader(const std::string& in, const std::string& dir, const std::vector<std::string>& rules)
{
    seeded_mask walked = mask_seeded(in, dir + "/walked.dmp", rules, true);
    seeded_mask read = mask_seeded(in, dir + "/read.dmp", rules, false);
    EXPECT_EQ(walked.rc, read.rc) << walked.message << " / " << read.message;
    EXPECT_EQ(walked.message, read.message);
    // Compared inside EXPECT_TRUE so that a failure doesn't print two whole dumps. After two
    // failed runs both strings are empty and equal.
    EXPECT_TRUE(walked.out == read.out);
    // Guards against both ways agreeing because neither masked anything. Without rules an
    // unchanged copy is the right result, so that case is left out.
    if (read.rc == RTN_OK && !rules.empty()) {
        EXPECT_FALSE(read.out == read_file(in));
    }
    return read.rc;
}

std::string oracle_date(int year, int month, int day)
{
    // The seven bytes of an Oracle DATE. Hour, minute and second are stored with one added, so 11,
    // 21, 31 is 10:20:30; the year 1991 becomes 119, 191.
    return {static_cast<char>(100 + year / 100), static_cast<char>(100 + year % 100), static_cast<char>(month),
            static_cast<char>(day), 11, 21, 31};
}

// The columns stand in the order in which walk_row writes its values. All tables made here share
// these names, so one rule without a table name reaches each of them.
pump_fixture_table walk_table(const std::string& name, const std::string& rows)
{
    pump_fixture_table t;
    t.name = name;
    t.columns = {{"ID", 2, 22, 0, 0}, {"NAME", 1, 400, 0, 0}, {"CODE", 96, 6, 0, 0}, {"BORN", 12, 7, 0, 0},
                 {"NOTE", 1, 4000, 0, 0}};
    t.rows = rows;
    return t;
}

std::string walk_row(int flag, int id, const std::string& name, bool all_columns = true)
{
    // CODE is padded to the column's six bytes. The modulo keeps month within 1 to 12 and day
    // within 1 to 28: id 1 is born on 1991-02-02.
    std::vector<std::string> values = {pump_value(pump_small_number(id)), pump_value(name), pump_value("AB    "),
                                       pump_value(oracle_date(1990 + id, 1 + id % 12, 1 + id % 28))};
    // For id 1 this is 257 times the letter b, more than a one-byte length could count. Without it
    // the row has four values in a table of five columns.
    if (all_columns) values.push_back(pump_value(std::string(250 + id * 7, static_cast<char>('a' + id % 26))));
    return pump_row(flag, values);
}

}  // namespace

TEST(MaskDriver, RowWalkMasksAsTheReaderAndHandsItTheRowsItCannotTake)
{
    // Five zero bytes precede the first row and one zero byte closes the data. The string gets its
    // length explicitly, since a plain "\0" literal would count as empty.
    const std::string plain = std::string(5, '\0') + walk_row(60, 1, "Çingiz 山田 😀 x") + walk_row(44, 2, "E", false) +
                              pump_row(28, {pump_value(pump_small_number(3)), pump_null(), pump_null(), pump_null(),
                                            pump_value("n")}) +
                              walk_row(60, 4, "Bob") + std::string("\0", 1);
    std::string odd_length = walk_row(60, 6, "length word one short");
    // Lowers one byte of the row's head by one, so the stated length no longer fits the values
    // that follow. The row sits between two good ones, so rows before, at and after the fault must
    // all come out the same both ways.
    odd_length[2] = static_cast<char>(odd_length[2] - 1);
    const std::string handed_over = walk_row(60, 5, "Ann") + odd_length + walk_row(60, 7, "Eve") + std::string("\0", 1);
    std::string many;  // more short values than the workers take in one batch
    // Rows of two short values each, where the table has five columns; the ids repeat from 0 to
    // 99.
    for (int i = 0; i < 70000; ++i) many += pump_row(60, {pump_value(pump_small_number(i % 100)), pump_value("ab")});
    many += std::string("\0", 1);
    struct {
        const char* what;
        std::vector<pump_fixture_table> tables;
        // Whether the masking succeeds. False still asks for the same code and the same message
        // from both ways.
        bool masked;
    } cases[] = {
        {"many short rows", {walk_table("MANY", many)}, true},
        {"plain rows, zeros in front, NULLs, short rows, long values", {walk_table("PLAIN", plain)}, true},
        {"a row whose length word is off, between plain rows",
         {walk_table("PLAIN", plain), walk_table("ODD", handed_over), walk_table("AFTER", plain)}, true},
        {"bytes after the end mark", {walk_table("PLAIN", walk_row(60, 1, "x") + std::string("\0\x07", 2))}, false},
    };
    const std::vector<std::string> rules = {"ID@RANDOM", "NAME@RANDOM", "CODE@RANDOM", "BORN@RANDOM", "NOTE@FILL"};
    temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir.path + "/in.dmp", pump_fixture_dump(c.tables));
        EXPECT_EQ(expect_walk_masks_as_reader(dir.path + "/in.dmp", dir.path, rules) == RTN_OK, c.masked);
    }
}

TEST(MaskDriver, WithoutRulesEveryRealDataPumpDumpIsCopiedByteForByte)
{
    std::vector<std::string> dumps = corpus_datapump_dumps();
    if (dumps.empty()) GTEST_SKIP() << CORPUS << " is missing: the real dumps cannot be checked here";
    temp_dir dir;
    for (const std::string& file : dumps) {
        std::string out = dir.path + "/out.dmp";
        // The rule is there because its table exists in none of the dumps: the run has to warn
        // about it and still copy everything.
        program_run r = run_program("quilmask", {"FILE=" + CORPUS + "/" + file, "OUT_FILE=" + out, "OBJECT=NO_SUCH:COL"});
        EXPECT_EQ(r.status, 0) << file << r.err;
        EXPECT_EQ(r.err, "WARNING: マスクルール(NO_SUCH:COL)に一致するカラムがありませんでした。\n") << file;
        EXPECT_TRUE(read_file(out) == read_file(CORPUS + "/" + file)) << file;
        // The same output name is used for each dump; removing it keeps a later run that writes
        // nothing from being compared with an old copy.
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
    // Rows are expected for ID, NAME and PIC but not for TAG. A BLOB shows a fixed label in place
    // of its content, and the column of the empty table ends in the blank that stands before its
    // missing sample.
    std::snprintf(expected, sizeof expected,
                  "\n[ PEOPLE ]\n\n"
                  "%-30s %-30s %-30s %s\n%-30s %-30s %-30s %s\n%-30s %-30s %-30s %s\n"
                  "\n[ EMPTY ]\n\n"
                  "%-30s %-30s %-30s %s\n",
                  "ID", "NUMBER", "PEOPLE", "7", "NAME", "VARCHAR2(200)", "PEOPLE", name.c_str(), "PIC", "BLOB",
                  "PEOPLE", "【BLOB】", "D", "DATE", "EMPTY", "");
    EXPECT_EQ(r.out, expected);
    // A listing must not leave a masked dump beside the input.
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
    // The blanks are part of the expectation: each field is padded to 30 and followed by one more
    // blank.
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
    // The stamp and the script are opened by bare names, so the test works from inside its folder.
    // It has to go back before the folder is removed at the end of the scope.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    static option opt;
    ASSERT_EQ(mask_option_setup(&opt), RTN_OK);
    std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", in.c_str());
    opt.out_mode = MASK_OUT_RUN_FILE;
    mask_settings ms;
    mask_settings_init(&ms);
    mask_random rng;
    mask_random_seed(&rng, 1);

    // No stamp exists yet, so this run has to fail. The same option then serves the second run,
    // which shows that a failed one leaves it usable.
    EXPECT_EQ(mask_run(&opt, &ms, &rng), RTN_OPEN);
    EXPECT_EQ(sjis_to_utf8(opt.out->message), "ERROR: (timestamp.txt) オープンエラー");
    // The stamp ends in a carriage return and line feed, and the script is searched for the digits
    // alone.
    write_file("timestamp.txt", "20261217\r\n");
    EXPECT_EQ(mask_run(&opt, &ms, &rng), RTN_OK) << opt.out->message;
    struct stat st {};
    EXPECT_EQ(stat("5_run_qlm.sh", &st), 0);
    // The script must be executable, so the permission bits are compared in full.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    std::string script = read_file("5_run_qlm.sh");
    // For ID and NAME just the start of the rule is looked for, whatever method follows; for PIC
    // the method has to be FILL.
    for (const char* part : {"RANDOM_TABLE_", "20261217", "PEOPLE:ID@", "PEOPLE:NAME@", "PEOPLE:PIC@FILL"}) {
        EXPECT_NE(script.find(part), std::string::npos) << part;
    }
    // TAG can't be masked, and EMPTY is the second table, while the script covers the first.
    EXPECT_EQ(script.find("TAG"), std::string::npos);
    EXPECT_EQ(script.find("EMPTY"), std::string::npos);
    ASSERT_EQ(chdir(cwd), 0);
    option_teardown(&opt);
}

TEST(MaskDriver, DumpsThatAreNotWholeBlocksAreRefused)
{
    temp_dir dir;
    // The truncation takes 100 bytes off the end, so the last block is incomplete.
    std::string in = build_dump(dir.path, std::string(kPeople) + "truncate -100\n");
    program_run r = run_program("quilmask", {"FILE=" + in, "OUT_FILE=" + dir.path + "/out.dmp"});
    EXPECT_EQ(r.status, 255);
    struct stat st {};
    ASSERT_EQ(stat(in.c_str(), &st), 0);
    char expected[512];
    // The reported address is the start of the incomplete block, the file size rounded down to a
    // multiple of 4096: a file of 20380 bytes gives 16384, or 4000 in hex. It is worked out from
    // the file itself, so a change in the fixture doesn't upset the test.
    std::snprintf(expected, sizeof expected, "ERROR: 内部処理エラー(fread() %s address=[%llx])\n", in.c_str(),
                  static_cast<unsigned long long>(st.st_size / 4096 * 4096));
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(access((dir.path + "/out.dmp").c_str(), F_OK), -1);
}

TEST(MaskCorpus, EveryMaskableColumnOfEveryRealDumpIsMaskedInPlace)
{
    std::vector<std::string> dumps = corpus_datapump_dumps();
    if (dumps.empty()) GTEST_SKIP() << CORPUS << " is missing: the real dumps cannot be checked here";
    std::string dir = temp_folder();
    for (const std::string& file : dumps) {
        SCOPED_TRACE(file);
        std::string in = CORPUS + "/" + file;
        std::map<std::string, std::set<std::string>> ruled = maskable_columns(in);
        // The date is fixed so that a filled DATE can be recognised further down as 1900/01/01.
        std::vector<std::string> args = {"FILE=" + in, "OUT_FILE=" + dir + "/m.dmp", "MASK_DATE=19000101"};
        for (const auto& [table, columns] : ruled) {
            // FILL is used because its results can be told from the text alone, which RANDOM's
            // can't.
            for (const std::string& c : columns) args.push_back("OBJECT=" + table + ":" + c + "@FILL");
        }
        program_run masked = run_program("quilmask", args);
        ASSERT_EQ(masked.status, 0) << masked.err;
        std::string original = read_file(in), copy = read_file(dir + "/m.dmp");
        // Sizes come first: the spans found in the original are used as offsets into the copy.
        ASSERT_EQ(copy.size(), original.size());

        // Block 0 and every metadata document are untouched; bytes differ only after a
        // document of a table that has rules.
        std::vector<std::pair<size_t, size_t>> spans = metadata_spans(original);
        // The next checks read the first span, so a dump without any must stop the test here.
        ASSERT_FALSE(spans.empty());
        EXPECT_EQ(metadata_spans(copy), spans);
        EXPECT_EQ(copy.compare(0, spans[0].first, original, 0, spans[0].first), 0);
        for (const auto& [from, to] : spans) EXPECT_EQ(copy.compare(from, to - from, original, from, to - from), 0);

        // The converter reads both alike: same tables, same rows, same unruled values.
        program_run list_in = run_program("quilcli", {"FILE=" + in, "LIST=Y"});
        program_run list_out = run_program("quilcli", {"FILE=" + dir + "/m.dmp", "LIST=Y"});
        EXPECT_EQ(list_out.out, list_in.out);
        std::string a = dir + "/a", b = dir + "/b";
        std::system(("mkdir -p " + a + " " + b).c_str());
        program_run conv_in = run_program("quilcli", {"FILE=" + in, "ALL=Y", "OUT_CHARSET=UTF8", "OUT_FILE=" + a});
        program_run conv_out =
            run_program("quilcli", {"FILE=" + dir + "/m.dmp", "ALL=Y", "OUT_CHARSET=UTF8", "OUT_FILE=" + b});
        // The status is compared with that of the input, not with zero: masking must not change
        // how the conversion ends, whatever that is.
        EXPECT_EQ(conv_out.status, conv_in.status) << conv_out.err;
        EXPECT_EQ(conv_out.err, conv_in.err);
        std::vector<std::string> names = files_in(a);
        // Only the number of files is compared here. A name missing on the masked side would show
        // below as a differing number of records.
        EXPECT_EQ(files_in(b).size(), names.size());
        size_t changed = 0;
        for (const std::string& name : names) {
            auto rows_in = read_csv(a + "/" + name), rows_out = read_csv(b + "/" + name);
            ASSERT_EQ(rows_out.size(), rows_in.size()) << name;
            if (rows_in.empty()) continue;
            const std::vector<std::string>& header = rows_in[0];
            std::string table = name.substr(0, name.rfind('.'));
            // A file name such as SCOTT.PEOPLE.x first loses its ending and then its owner, which
            // leaves PEOPLE, the form the listing uses. A name without an owner is kept whole.
            if (size_t dot = table.find('.'); dot != std::string::npos) table = table.substr(dot + 1);
            // Record 0 is the header, so data starts at 1.
            for (size_t r = 1; r < rows_in.size(); ++r) {
                ASSERT_EQ(rows_out[r].size(), rows_in[r].size()) << name << " row " << r;
                for (size_t f = 0; f < rows_in[r].size() && f < header.size(); ++f) {
                    const std::string& before = rows_in[r][f];
                    const std::string& after = rows_out[r][f];
                    // The table is looked up with count first, because the index operator would
                    // add an entry for a table without rules.
                    bool is_ruled = ruled.count(table) != 0 && ruled[table].count(header[f]) != 0;
                    // NULLs and values that begin with %% have to come out the same even in a
                    // ruled column.
                    if (!is_ruled || before == "\x01NULL" || before.rfind("%%", 0) == 0) {
                        EXPECT_EQ(after, before) << name << " row " << r << " " << header[f];
                    } else if (after != before) {
                        // A changed value is only counted here, not judged. An unchanged one must
                        // already look like the result of the mask, otherwise it was missed.
                        ++changed;
                    } else {
                        EXPECT_TRUE(looks_masked(before) || before == "1900/01/01")
                            << name << " row " << r << " " << header[f] << " kept " << before;
                    }
                }
            }
        }
        // Without this, a run that changed nothing could pass if the values happened to look
        // masked beforehand.
        if (!ruled.empty()) {
            EXPECT_GT(changed, 0u);
        }
        // Clears both folders before the next dump, so its file list holds none of this dump's
        // tables.
        std::system(("rm -rf " + a + " " + b + " " + dir + "/m.dmp").c_str());
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(MaskCorpus, RowWalkMasksEveryRealDumpAsTheReaderDoes)
{
    std::vector<std::string> dumps = corpus_datapump_dumps();
    if (dumps.empty()) GTEST_SKIP() << CORPUS << " is missing: the real dumps cannot be checked here";
    temp_dir dir;
    for (const std::string& file : dumps) {
        SCOPED_TRACE(file);
        std::string in = CORPUS + "/" + file;
        std::vector<std::string> rules;
        for (const auto& [table, columns] : maskable_columns(in)) {
            // The table name is part of each rule, so the same column name in another table gets
            // its own. A dump without maskable columns yields no rules, and then just the equality
            // of both ways is checked.
            for (const std::string& c : columns) rules.push_back(table + ":" + c + "@RANDOM");
        }
        EXPECT_EQ(expect_walk_masks_as_reader(in, dir.path, rules), RTN_OK);
    }
}
