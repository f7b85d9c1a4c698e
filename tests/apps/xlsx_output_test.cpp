// quilcli OUT_FORMAT=XLSX on every real dump of the corpus: one book per run that openpyxl
// reads and LibreOffice converts, whose sheets hold, cell for cell, what the UTF-8 CSV
// conversion of the same dump writes (numbers and dates compared by value).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "tests/support/corpus_available.h"
#include "tests/support/corpus_manifest.h"

namespace {

const std::string CORPUS = QL_CORPUS_DIR;

using corpus_book = corpus_entry;

// Runs /usr/bin/python3 (Debian's, with openpyxl) on a check script; its exit status and output.
int run_check(const std::vector<std::string>& args, std::string& output)
{
    std::string cmd = "/usr/bin/python3";
    for (const std::string& a : args) cmd += " '" + a + "'";
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (p == nullptr) return -1;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) output.append(buffer, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class XlsxOutput : public testing::TestWithParam<corpus_book> {};

TEST_P(XlsxOutput, SheetsEqualTheUtf8CsvCellForCell)
{
    const corpus_book& d = GetParam();
    QL_SKIP_WITHOUT_CORPUS(d.file.empty() ? "MANIFEST.tsv" : d.file);
    ASSERT_FALSE(d.file.empty()) << "the corpus manifest names no dump";
    const std::string path = CORPUS + "/" + d.file;
    const std::string folder = temp_folder();
    const std::string csv = folder + "/csv";
    std::filesystem::create_directories(csv);

    // A dump Oracle never finished ends 255 in both forms, with the tables before the cut written.
    const int expected = corpus_cut_by_export(d.file) ? 255 : 0;
    program_run text = run_program("quilcli", {"FILE=" + path, "ALL=Y", "OUT_CHARSET=UTF8", "OUT_FILE=" + csv});
    ASSERT_EQ(text.status, expected) << text.err;
    const std::string book = folder + "/book.xlsx";
    program_run xlsx = run_program("quilcli", {"FILE=" + path, "ALL=Y", "OUT_FORMAT=XLSX", "OUT_FILE=" + book});
    ASSERT_EQ(xlsx.status, expected) << xlsx.err;
    EXPECT_EQ(xlsx.out, "");
    if (expected != 0) {
        std::filesystem::remove_all(folder);
        return;
    }
    EXPECT_NE(xlsx.err.find("Excelブック(book.xlsx)を出力しました。"), std::string::npos) << xlsx.err;

    std::string report;
    EXPECT_EQ(run_check({QL_SOURCE_DIR "/tests/apps/check_xlsx_csv.py", book, csv, folder, "--libreoffice"}, report), 0)
        << report;
    std::filesystem::remove_all(folder);
}

// A classic dump whose PIC table holds JPEG and PNG pictures (and a few texts) in a BLOB.
TEST(XlsxThumbnails, PicturesOfARealDumpSitInTheirCells)
{
    const std::string file = "DeathBeforeHon-hr__data.dmp";
    QL_SKIP_WITHOUT_CORPUS(file);
    const std::string path = CORPUS + "/" + file;
    const std::string folder = temp_folder();
    const std::string lobs = folder + "/lobs";
    std::filesystem::create_directories(lobs);
    program_run values = run_program(
        "quilcli", {"FILE=" + path, "TABLE=PIC", "LOB_COLUMN_NAME=PIC_DATA", "LOB_FILE_DIRECTORY=" + lobs});
    ASSERT_EQ(values.status, 0) << values.err;
    const std::string book = folder + "/pic.xlsx";
    program_run xlsx = run_program(
        "quilcli", {"FILE=" + path, "TABLE=PIC", "OUT_FORMAT=XLSX", "THUMBNAIL=SMALL", "OUT_FILE=" + book});
    ASSERT_EQ(xlsx.status, 0) << xlsx.err;
    std::string report;
    EXPECT_EQ(run_check({QL_SOURCE_DIR "/tests/apps/check_xlsx_pictures.py", book, lobs, "6"}, report), 0) << report;
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Dumps, XlsxOutput, testing::ValuesIn(corpus_cases(corpus_readable())),
                         [](const testing::TestParamInfo<corpus_book>& p) { return corpus_case_name(p.param); });

}  // namespace
