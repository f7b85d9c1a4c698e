// Converted outputs stay byte for byte what they were: every real dump of the corpus and
// every synthetic dump of fixtures/ is converted to CSV, TSV and the three SQL dialects
// with fixed options, and each output file's SHA-256 (and each run's exit status) is
// compared with checksums.txt. When an output is meant to change, rewrite that file with
// scripts/golden-update.sh and review its diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/codes.h"
#include "run_program.h"
#include "sha256.h"
#include "tests/support/corpus_available.h"
#include "tools/fixture/fixture_file.h"

namespace fs = std::filesystem;

namespace {

const std::string GOLDEN = std::string(QL_SOURCE_DIR) + "/tests/golden";
const std::string CORPUS = QL_CORPUS_DIR;

// The fixed options of each output form. ALL=Y comes first: OUT_FORMAT builds on it.
// Delimited text goes to one file per table in a folder, a SQL script to one file.
struct output_form {
    const char* name;
    std::vector<std::string> options;
    bool one_file;
};

const output_form FORMS[] = {
    {"csv", {"OUT_FORMAT=CSV"}, false},
    {"tsv", {"OUT_FORMAT=TSV", "HEADER=N", "OUT_CHARSET=UTF8", "DATE_FORMAT=2"}, false},
    {"oracle", {"OUT_FORMAT=ORACLE", "OUT_CHARSET=UTF8"}, true},
    {"mysql", {"OUT_FORMAT=MYSQL", "OUT_CHARSET=UTF8", "DATE_FORMAT=2"}, true},
    {"postgresql", {"OUT_FORMAT=POSTGRESQL", "OUT_CHARSET=UTF8"}, true},
};

using entries = std::map<std::string, std::string>;  // name -> sha256 or "exit N"

// checksums.txt: "name<TAB>value" lines; '#' starts a comment line.
entries kept_checksums()
{
    entries kept;
    std::ifstream in(GOLDEN + "/checksums.txt");
    for (std::string line; std::getline(in, line);) {
        size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        kept[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return kept;
}

struct golden_case {
    std::string name;     // corpus/FILE or fixture/STEM: the prefix of its entries
    std::string source;   // the corpus dump, or the fixture's description
    bool corpus = false;
};

void PrintTo(const golden_case& c, std::ostream* os) { *os << c.name; }

// Every fixture description, every dump the corpus manifest names and every corpus dump
// the kept checksums name (so a dump gone from the corpus skips rather than vanishes).
std::vector<golden_case> golden_cases()
{
    std::vector<golden_case> cases;
    std::vector<fs::path> fixtures;
    for (const auto& e : fs::directory_iterator(GOLDEN + "/fixtures")) {
        if (e.path().extension() == ".txt") fixtures.push_back(e.path());
    }
    std::sort(fixtures.begin(), fixtures.end());
    for (const auto& f : fixtures) cases.push_back({"fixture/" + f.stem().string(), f.string(), false});

    std::vector<std::string> dumps;
    std::ifstream manifest(CORPUS + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        if (!line.empty()) dumps.push_back(line.substr(0, line.find('\t')));
    }
    for (const auto& [name, value] : kept_checksums()) {
        if (name.rfind("corpus/", 0) == 0) dumps.push_back(name.substr(7, name.find('/', 7) - 7));
    }
    std::sort(dumps.begin(), dumps.end());
    dumps.erase(std::unique(dumps.begin(), dumps.end()), dumps.end());
    for (const auto& d : dumps) cases.push_back({"corpus/" + d, CORPUS + "/" + d, true});
    return cases;
}

std::string file_bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Converts the dump in every form into its own folder under `work` and names each output.
entries convert_all(const std::string& name, const std::string& dump, const std::string& work,
                    const std::vector<std::string>& extra = {}, size_t form_count = std::size(FORMS))
{
    entries got;
    for (size_t i = 0; i < form_count; ++i) {
        const output_form& form = FORMS[i];
        const fs::path out = fs::path(work) / form.name;
        fs::create_directories(out);
        std::vector<std::string> args = {"FILE=" + dump, "ALL=Y"};
        args.insert(args.end(), form.options.begin(), form.options.end());
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("OUT_FILE=" + (form.one_file ? (out / "script.sql").string() : out.string()));
        program_run run = run_program("quilcli", args);
        const std::string prefix = name + "/" + form.name;
        got[prefix + "/(exit status)"] = "exit " + std::to_string(run.status);
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(out)) {
            if (e.is_regular_file()) files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            got[prefix + "/" + fs::relative(f, out).generic_string()] = sha256_hex(file_bytes(f));
        }
    }
    return got;
}

// Under QL_GOLDEN_UPDATE=FILE the test appends what it converted to FILE instead of
// comparing (scripts/golden-update.sh collects that into checksums.txt).
bool record_for_update(const entries& got)
{
    const char* update = std::getenv("QL_GOLDEN_UPDATE");
    if (update == nullptr || *update == '\0') return false;
    std::ofstream out(update, std::ios::app);
    for (const auto& [name, value] : got) out << name << '\t' << value << '\n';
    return true;
}

// The corpus dump itself, or the fixture written into `work`.
std::string case_dump(const golden_case& c, const std::string& work)
{
    if (c.corpus) return c.source;
    const std::string dump = work + "/fixture.dmp";
    std::string error;
    EXPECT_EQ(fixture_write_dump(dump, file_bytes(c.source), &error), RTN_OK) << c.source << ": " << error;
    return dump;
}

class Golden : public testing::TestWithParam<golden_case> {};

TEST_P(Golden, OutputsMatchTheKeptChecksums)
{
    const golden_case& c = GetParam();
    if (c.corpus) {
        QL_SKIP_WITHOUT_CORPUS(c.source.substr(CORPUS.size() + 1));
    }
    const std::string work = temp_folder();
    const std::string dump = case_dump(c, work);
    if (HasFailure()) return;
    entries got = convert_all(c.name, dump, work + "/out");
    fs::remove_all(work);
    if (record_for_update(got)) return;

    entries kept;
    for (const auto& [name, value] : kept_checksums()) {
        if (name.rfind(c.name + "/", 0) == 0) kept[name] = value;
    }
    ASSERT_FALSE(kept.empty()) << c.name << " has no kept checksums: run scripts/golden-update.sh";
    for (const auto& [name, value] : kept) {
        auto it = got.find(name);
        if (it == got.end()) {
            ADD_FAILURE() << name << ": no longer written";
        } else {
            EXPECT_EQ(it->second, value) << name << " changed";
        }
    }
    for (const auto& [name, value] : got) {
        EXPECT_EQ(kept.count(name), 1u) << name << ": written, but has no kept checksum";
    }
    if (HasFailure()) {
        ADD_FAILURE() << "if these outputs are meant to change, run scripts/golden-update.sh and review the diff "
                         "of tests/golden/checksums.txt";
    }
}

// The delimited forms (the first two) come out the same on one thread and on four.
TEST_P(Golden, DelimitedTextIsTheSameOnOneAndFourThreads)
{
    const golden_case& c = GetParam();
    if (c.corpus) {
        QL_SKIP_WITHOUT_CORPUS(c.source.substr(CORPUS.size() + 1));
    }
    const std::string work = temp_folder();
    const std::string dump = case_dump(c, work);
    if (HasFailure()) return;
    entries one = convert_all(c.name, dump, work + "/one", {"THREADS=1"}, 2);
    entries four = convert_all(c.name, dump, work + "/four", {"THREADS=4"}, 2);
    fs::remove_all(work);
    EXPECT_EQ(one, four);
}

INSTANTIATE_TEST_SUITE_P(Dumps, Golden, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<golden_case>& p) {
                             std::string name = p.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// The checksums are sha256sum's, so a kept value can be checked by hand.
TEST(GoldenChecksum, AgreesWithKnownDigests)
{
    struct known {
        std::string text;
        const char* digest;
    };
    const known cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const known& k : cases) EXPECT_EQ(sha256_hex(k.text), k.digest) << k.text.size() << " bytes";
}

}  // namespace
