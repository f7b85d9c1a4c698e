// THREADS: tables large enough for the worker threads come out byte for byte as on one
// thread, in every delimited form, and a row that cannot be decoded in the middle of
// such a table stops the run at the same row with the same message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/codes.h"
#include "run_program.h"
#include "tools/fixture/fixture_file.h"

namespace fs = std::filesystem;

namespace {

// A table of `rows` rows that spans many batches, with texts that need quoting and line
// breaks, NULLs in every column and (Data Pump) trailing NULLs left out, then a small
// second table.
// `bad_date` > 0 gives that row a DATE of 8 stored bytes, which the Data Pump decoder
// refuses and the classic reader does not cut (it passes over the table); `bad_double`
// > 0 gives that row a BINARY_DOUBLE of 9 bytes, which both decoders refuse. Kind "direct"
// is a classic dump of the direct path, whose rows have no end word.
std::string big_description(const std::string& kind, int rows, int bad_date = 0, int bad_double = 0)
{
    std::string d = kind == "direct" ? "dump classic\ndirect yes\ncharset AL32UTF8\n" : "dump " + kind + "\ncharset AL32UTF8\n";
    if (kind == "datapump") d += "nchar_charset AL16UTF16\n";
    d += "user SCOTT\ntable SCOTT.BIG\ncolumn ID NUMBER(10)\ncolumn AMOUNT NUMBER(12, 2)\n";
    d += "column NAME VARCHAR2(60)\ncolumn C CHAR(6)\ncolumn BORN DATE\ncolumn R RAW(4)\ncolumn F BINARY_DOUBLE\n";
    for (int i = 1; i <= rows; ++i) {
        d += "row " + std::to_string(i) + " | ";
        d += i % 7 == 0 ? "NULL" : std::to_string(i * 37 % 100000) + "." + std::to_string(i % 100);
        d += " | ";
        switch (i % 5) {
        case 0: d += "\"say \"\"hi\"\", \"\"bye\"\"\""; break;
        case 1: d += "hex:6C696E650D0A627265616B"; break;  // "line", CR LF, "break"
        case 2: d += "日本語テキスト" + std::to_string(i); break;
        case 3: d += "NULL"; break;
        default: d += "plain" + std::to_string(i); break;
        }
        d += " | ab | ";
        d += i == bad_date ? "hex:78C8010D0101010A" : "2024-03-" + std::to_string(10 + i % 19) + " 07:08:09";
        if (i == bad_double) {
            d += " | 0A0B | hex:C00000000000000000";
        } else if (i % 11 != 0) {
            d += " | 0A0B | " + std::to_string(i) + ".25";
        } else if (kind != "datapump") {
            d += " | NULL | NULL";  // a Data Pump row leaves trailing NULLs out
        }
        d += "\n";
    }
    d += "table SCOTT.SMALL\ncolumn K NUMBER\nrow 1\nrow 2\n";
    return d;
}

struct run_result {
    int status;
    std::string err;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string out;
};

run_result convert(const std::string& dump, const std::string& folder, std::vector<std::string> args,
                   const std::string& threads)
{
    fs::create_directories(folder);
    args.insert(args.begin(), "FILE=" + dump);
    args.push_back("THREADS=" + threads);
    for (auto& a : args) {
        if (a == "OUT_FILE=") a += folder;
        if (a == "OUT_FILE=one") a = "OUT_FILE=" + folder + "/one.csv";
    }
    program_run run = run_program("quilcli", args);
    run_result r{run.status, run.err, {}, run.out};
    for (const auto& e : fs::directory_iterator(folder)) {
        r.files.emplace_back(e.path().filename().string(), read_file(e.path().string()));
    }
    std::sort(r.files.begin(), r.files.end());
    return r;
}

void expect_same(const run_result& one, const run_result& many)
{
    EXPECT_EQ(one.status, many.status);
    EXPECT_EQ(one.err, many.err);
    EXPECT_TRUE(one.out == many.out) << "standard output differs";
    ASSERT_EQ(one.files.size(), many.files.size());
    for (size_t i = 0; i < one.files.size(); ++i) {
        EXPECT_EQ(one.files[i].first, many.files[i].first);
        EXPECT_TRUE(one.files[i].second == many.files[i].second) << one.files[i].first << " differs";
    }
}

struct threads_case {
    const char* name;
    const char* kind;
    int rows;
    int bad_date;
    std::vector<std::string> args;
    int bad_double = 0;
    const char* error = "COL_DATE overflow";  // what a bad row's message names
};

void PrintTo(const threads_case& c, std::ostream* os) { *os << c.name; }

class ThreadsMatchOneThread : public testing::TestWithParam<threads_case> {};

TEST_P(ThreadsMatchOneThread, SameBytesStatusAndMessages)
{
    const threads_case& c = GetParam();
    const std::string work = temp_folder();
    const std::string dump = work + "/big.dmp";
    std::string error;
    ASSERT_EQ(fixture_write_dump(dump, big_description(c.kind, c.rows, c.bad_date, c.bad_double), &error), RTN_OK)
        << error;
    run_result one = convert(dump, work + "/t1", c.args, "1");
    run_result many = convert(dump, work + "/t4", c.args, "4");
    expect_same(one, many);
    const int bad = c.bad_double > 0 && (c.bad_date == 0 || c.bad_double < c.bad_date) ? c.bad_double : c.bad_date;
    if (bad > 0) {
        EXPECT_EQ(one.status, 255);
        EXPECT_NE(one.err.find(c.error), std::string::npos) << one.err;
        EXPECT_EQ(one.err.find("UNKNOWN ERROR"), std::string::npos) << one.err;
        // Every row before the bad one was written, none after it.
        ASSERT_FALSE(one.files.empty());
        const std::string& csv = one.files[0].second;
        EXPECT_NE(csv.find("plain" + std::to_string(bad - 1)), std::string::npos);
        EXPECT_EQ(csv.find("plain" + std::to_string(bad + 4)), std::string::npos);
    } else {
        EXPECT_EQ(one.status, 0) << one.err;
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ThreadsMatchOneThread,
    testing::Values(
        threads_case{"ClassicAllCsv", "classic", 5000, 0, {"ALL=Y", "OUT_FILE="}},
        threads_case{"ClassicTsvUtf8", "classic", 5000, 0,
                     {"TABLE=BIG", "OUT_FORMAT=TSV", "OUT_CHARSET=UTF8", "DATE_FORMAT=2", "OUT_FILE=one"}},
        threads_case{"ClassicSjisToPipe", "classic", 3000, 0, {"TABLE=BIG", "OUT_CHARSET=SJIS", "NEWLINE_CHAR=<br>"}},
        threads_case{"DirectPathAllCsv", "direct", 5000, 0, {"ALL=Y", "OUT_FILE="}},
        threads_case{"DirectPathBadValueStopsAtIt", "direct", 4000, 0, {"TABLE=BIG", "OUT_FILE=one"}, 3000,
                     "overflow BINARY_DOUBLE"},
        threads_case{"DatapumpAllCsv", "datapump", 5000, 0, {"ALL=Y", "OUT_FILE=", "HEADER=N"}},
        threads_case{"DatapumpEucBom", "datapump", 4000, 0, {"TABLE=BIG", "OUT_CHARSET=EUC", "OUT_FILE=one"}},
        threads_case{"DatapumpBadRowStopsAtIt", "datapump", 4000, 3000, {"TABLE=BIG", "OUT_FILE=one"}},
        // The run goes on with the next table after the failed one, and fails at its end.
        threads_case{"DatapumpBadRowThenNextTable", "datapump", 4000, 3000, {"ALL=Y", "OUT_FILE="}},
        threads_case{"ClassicBadValueStopsAtIt", "classic", 4000, 0, {"TABLE=BIG", "OUT_FILE=one"}, 3000,
                     "overflow BINARY_DOUBLE"},
        // The reader meets a row it cannot cut after a row the workers could not decode:
        // the run stops at the first, as on one thread, and never mentions the second.
        threads_case{"ClassicBadValueBeforeARefusedRow", "classic", 4000, 3600, {"ALL=Y", "OUT_FILE="}, 3000,
                     "overflow BINARY_DOUBLE"}),
    [](const testing::TestParamInfo<threads_case>& i) { return std::string(i.param.name); });

// Damage before and behind a row the workers cannot decode: cut or flipped bytes stop
// the reader while rows are still with the workers. What comes out, the exit status and
// the messages are those of one thread.
TEST(Threads, DamageMatchesOneThread)
{
    const std::string work = temp_folder();
    for (const std::string kind : {"classic", "datapump"}) {
        const std::string dump = work + "/" + kind + ".dmp";
        const bool pump = kind == "datapump";
        std::string error;
        ASSERT_EQ(fixture_write_dump(dump, big_description(kind, 4000, pump ? 3000 : 0, pump ? 0 : 3000), &error),
                  RTN_OK)
            << error;
        const std::string bytes = read_file(dump);
        for (double at : {0.5, 0.8, 0.9, 0.97}) {
            for (bool cut : {true, false}) {
                const auto from = static_cast<size_t>(static_cast<double>(bytes.size()) * at);
                std::string damaged = cut ? bytes.substr(0, from) : bytes;
                for (size_t i = from; !cut && i < from + 4; ++i) damaged[i] = static_cast<char>(~damaged[i]);
                const std::string path = work + "/damaged.dmp";
                write_file(path, damaged);
                SCOPED_TRACE(kind + (cut ? " cut at " : " flipped at ") + std::to_string(from));
                expect_same(convert(path, work + "/one", {"ALL=Y", "OUT_FILE="}, "1"),
                            convert(path, work + "/many", {"ALL=Y", "OUT_FILE="}, "4"));
                fs::remove_all(work + "/one");
                fs::remove_all(work + "/many");
            }
        }
    }
    fs::remove_all(work);
}

TEST(Threads, RefusesCountsOutsideItsRange)
{
    for (const char* v : {"0", "17", "two", "-1"}) {
        program_run run = run_program("quilcli", {"FILE=x.dmp", std::string("THREADS=") + v});
        EXPECT_EQ(run.status, 255) << v;
        EXPECT_NE(run.err.find("THREADS"), std::string::npos) << run.err;
    }
}

}  // namespace

// A table of several megabytes: its rows cross many read blocks, so the workers' rows
// are taken from one block after another (and the blocks are read ahead of the walk).
// Every row comes out once, in order, on one thread as on four, and the small table
// behind it too; a cut late in the file stops both the same way.
TEST(Threads, TablesOverManyReadBlocks)
{
    const std::string work = temp_folder();
    const int rows = 120000;
    for (const std::string kind : {"classic", "datapump"}) {
        SCOPED_TRACE(kind);
        const std::string dump = work + "/" + kind + ".dmp";
        std::string error;
        ASSERT_EQ(fixture_write_dump(dump, big_description(kind, rows), &error), RTN_OK) << error;
        const std::string bytes = read_file(dump);
        ASSERT_GT(bytes.size(), size_t{6} << 20);
        run_result one = convert(dump, work + "/one", {"ALL=Y", "OUT_FILE=", "HEADER=N"}, "1");
        run_result many = convert(dump, work + "/many", {"ALL=Y", "OUT_FILE=", "HEADER=N"}, "4");
        expect_same(one, many);
        ASSERT_EQ(one.status, 0) << one.err;
        auto file = [&one](const std::string& name) {
            for (const auto& f : one.files) {
                if (f.first == name) return f.second;
            }
            return std::string("(no ") + name + ")";
        };
        // Rows are written with their ID first: every ID from 1 up, each once.
        const std::string big = file("BIG.csv");
        size_t at = 0;
        for (int i = 1; i <= rows; ++i) {
            const std::string id = "\"" + std::to_string(i) + "\",";
            ASSERT_EQ(big.compare(at, id.size(), id), 0) << "row " << i;
            at = big.find('\n', at);
            // A quoted line break inside a row: the row goes on behind it.
            while (at != std::string::npos && big.compare(at + 1, 5, "break") == 0) at = big.find('\n', at + 1);
            ASSERT_NE(at, std::string::npos);
            ++at;
        }
        EXPECT_EQ(at, big.size());
        EXPECT_EQ(file("SMALL.csv"), "\"1\"\r\n\"2\"\r\n");
        fs::remove_all(work + "/one");
        fs::remove_all(work + "/many");

        write_file(work + "/cut.dmp", bytes.substr(0, bytes.size() / 10 * 9));
        expect_same(convert(work + "/cut.dmp", work + "/one", {"ALL=Y", "OUT_FILE="}, "1"),
                    convert(work + "/cut.dmp", work + "/many", {"ALL=Y", "OUT_FILE="}, "4"));
        fs::remove_all(work + "/one");
        fs::remove_all(work + "/many");
    }
    fs::remove_all(work);
}
