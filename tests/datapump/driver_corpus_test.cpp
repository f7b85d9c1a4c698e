// The driver over the real Data Pump dumps: every table listed with the row count the
// export job's own master table recorded, and ALL=Y files holding exactly those rows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/identify.h"
#include "datapump/expdp_ddl.h"
#include "datapump/table_select.h"
#include "pump_test_support.h"
#include "values/value.h"
#include "tests/support/corpus_available.h"

namespace {

// What the job recorded: rows per OWNER.TABLE from its TABLE_DATA rows.
struct job_counts {
    std::map<std::string, long long> rows;
    bool seen = false;
};

job_counts* g_job = nullptr;

int column_at(const table* tbl, const char* name)
{
    for (int i = 0; i < tbl->column_ct; ++i) {
        if (expdp_name_equal_nocase(tbl->columns[i].name, name)) return i;
    }
    return -1;
}

std::string text_at(const record* rec, int at)
{
    if (at < 0 || at >= rec->column_ct || rec->values[at].length <= 0) return {};
    return std::string(rec->values[at].text, static_cast<size_t>(rec->values[at].length));
}

// Reads the master table's rows while the driver writes them.
int job_writer(const option*, dump*, table* tbl, record* rec)
{
    if (!e2c_is_master_table(tbl, nullptr)) return RTN_OK;
    g_job->seen = true;
    if (text_at(rec, column_at(tbl, "OBJECT_TYPE")) != "TABLE_DATA") return RTN_OK;
    if (!text_at(rec, column_at(tbl, "PARTITION_NAME")).empty()) return RTN_OK;
    std::string key = text_at(rec, column_at(tbl, "OBJECT_SCHEMA")) + "." + text_at(rec, column_at(tbl, "OBJECT_NAME"));
    std::string n = text_at(rec, column_at(tbl, "COMPLETED_ROWS"));
    if (!n.empty() && key != ".") g_job->rows[key] = std::stoll(n);
    return RTN_OK;
}

job_counts read_job(const std::string& file)
{
    job_counts job;
    g_job = &job;
    pump_temp_folder folder;
    pump_run r;
    r.dump_file(file);
    r.all(folder.path.string());
    r.opt.out->row_writer = job_writer;
    EXPECT_EQ(r.run(), RTN_OK) << r.message;
    g_job = nullptr;
    return job;
}

std::map<std::string, long long> listed(const catalogue& cat)
{
    std::map<std::string, long long> out;
    for (int i = 0; i < cat.entry_ct; ++i) {
        const catalogue_entry& e = cat.entries[i];
        if (e.kind == CAT_TABLE || e.kind == CAT_PARTITIONED) {
            out[std::string(e.owner) + "." + e.name] = static_cast<long long>(e.rows);
        }
    }
    return out;
}

TEST(DriverCorpus, ListingMatchesTheJobsOwnCounts)
{
    QL_SKIP_WITHOUT_CORPUS("MANIFEST.tsv");
    for (const auto& d : corpus_pump_dumps("datapump")) {
        SCOPED_TRACE(d.file);
        job_counts job = read_job(d.file);
        ASSERT_TRUE(job.seen);
        pump_run r;
        r.dump_file(d.file);
        r.list();
        testing::internal::CaptureStdout();
        int rc = r.run();
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(rc, RTN_OK) << r.message;
        std::map<std::string, long long> got = listed(r.cat);
        // Tables the job exported without rows may carry no metadata document at all.
        for (const auto& [name, rows] : job.rows) {
            if (rows == 0 && !got.count(name)) continue;
            ASSERT_TRUE(got.count(name)) << name;
            EXPECT_EQ(got[name], rows) << name;
        }
        EXPECT_FALSE(job.rows.empty());
        for (const auto& [name, rows] : d.log_rows) {
            if (got.count(name)) {
                EXPECT_EQ(got[name], rows) << name;
            }
        }
        EXPECT_NE(printed.find("正常終了"), std::string::npos);
    }
}

// One file per table, holding the header line and exactly the listed rows; with
// OUT_CHARSET=UTF8 every file is valid UTF-8.
TEST(DriverCorpus, AllTablesWriteOneFileEachWithTheListedRows)
{
    QL_SKIP_WITHOUT_CORPUS("MANIFEST.tsv");
    for (const auto& d : corpus_pump_dumps("datapump")) {
        SCOPED_TRACE(d.file);
        pump_run listing;
        listing.dump_file(d.file);
        listing.list();
        testing::internal::CaptureStdout();
        ASSERT_EQ(listing.run(), RTN_OK) << listing.message;
        testing::internal::GetCapturedStdout();
        pump_temp_folder folder;
        pump_run r;
        r.dump_file(d.file);
        r.all(folder.path.string());
        r.opt.out_charset = CS_UTF8;
        ASSERT_EQ(r.run(), RTN_OK) << r.message;
        for (const auto& [name, rows] : listed(listing.cat)) {
            std::string table = name.substr(name.find('.') + 1);
            std::string text = read_file(folder.file(table + ".csv"));
            EXPECT_EQ(static_cast<long long>(pump_csv_records(text)), rows + 1) << table;
            EXPECT_TRUE(pump_valid_utf8(text)) << table;
        }
    }
}

// Identification refuses compressed dumps; the driver, handed one all the same, finds
// no table in them.
TEST(DriverCorpus, CompressedDumpsAreRefused)
{
    QL_SKIP_WITHOUT_CORPUS("MANIFEST.tsv");
    for (const auto& d : corpus_pump_dumps("compressed")) {
        SCOPED_TRACE(d.file);
        pump_run r;
        r.dump_file(d.file);
        ASSERT_EQ(identify(&r.opt), RTN_OK);
        EXPECT_EQ(r.opt.dump_kind, DUMP_KIND_COMPRESSED);
        EXPECT_EQ(r.run(), RTN_NOTFOUND);
        EXPECT_NE(r.message.find("WARNING"), std::string::npos);
    }
}

}  // namespace
