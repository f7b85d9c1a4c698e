// The dump walk as quilcli runs it: identification, then the classic or the Data Pump
// reader, into delimited text, SQL or LOB files. The first input byte chooses the run;
// the rest is the dump:
//   bits 0-1  0 ALL=Y delimited text (one file per table), 1 ALL=Y SQL into one file,
//             2 LOB files of the first LOB column the listing shows, 3 LIST=Y and then
//             the first table into one file
//   bits 2-3  OUT_CHARSET SJIS, EUC, UTF8 or the default
//   bits 4-5  SQL: the dialect; text: bit 4 DELIMITER=TAB, bit 5 HEADER=N
//   bits 6-7  DATE_FORMAT
// QL_FUZZ_THREADS=N (in the environment) adds THREADS=N to every run, so that the same
// inputs walk the one-thread path and the worker pipeline.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/run_driver.h"
#include "core/identify.h"
#include "core/keyword_parser.h"
#include "core/records.h"
#include "fuzz_support.h"

namespace {

enum run_kind { RUN_TEXT = 0, RUN_SQL = 1, RUN_LOB = 2, RUN_LIST = 3 };

// The records quilcli keeps for one run, set up and torn down as it does.
struct run_records {
    option opt{};
    std::unique_ptr<catalogue> cat = std::make_unique<catalogue>();
    bool ready = false;
    run_records()
    {
        if (option_setup(&opt) != RTN_OK) return;
        if (catalogue_setup(cat.get()) != RTN_OK) {
            option_teardown(&opt);
            return;
        }
        ready = true;
    }
    ~run_records()
    {
        if (!ready) return;
        catalogue_teardown(cat.get());
        option_teardown(&opt);
    }
};

std::vector<std::string> arguments(uint8_t how, const std::string& dump, const std::string& out)
{
    static const char* const charsets[] = {"SJIS", "EUC", "UTF8", nullptr};
    static const char* const dialects[] = {"ORACLE", "POSTGRESQL", "MYSQL", "TSV"};
    std::vector<std::string> args = {"quilcli", "FILE=" + dump};
    int kind = how & 3;
    if (const char* cs = charsets[(how >> 2) & 3]) args.push_back(std::string("OUT_CHARSET=") + cs);
    if (kind == RUN_SQL) {
        args.push_back("ALL=Y");
        args.push_back(std::string("OUT_FORMAT=") + dialects[(how >> 4) & 3]);
        args.push_back("OUT_FILE=" + out + "/all.sql");
    } else {
        if (how & 0x10) args.push_back("DELIMITER=TAB");
        if (how & 0x20) args.push_back("HEADER=N");
    }
    if (kind == RUN_TEXT) {
        args.push_back("ALL=Y");
        args.push_back("OUT_FILE=" + out);
    } else if (kind == RUN_LIST) {
        args.push_back("LIST=Y");
    }
    args.push_back("DATE_FORMAT=" + std::to_string(how >> 6));
    static const char* const threads = std::getenv("QL_FUZZ_THREADS");
    if (threads != nullptr && *threads != '\0') args.push_back(std::string("THREADS=") + threads);
    return args;
}

// A name longer than the field is cut, as the keyword parser would refuse it anyway.
void copy_text(char* field, size_t size, const char* text)
{
    size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

// One quilcli run; `lob` (when given) names the LOB column and the column that names the
// files. Leaves the listing in `r.cat`.
void run(run_records& r, const std::vector<std::string>& args, const std::string& out, const column* lob,
         const column* name_column)
{
    FUZZ_CHECK(r.ready);
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    int rc = keywords_parse(&r.opt, static_cast<int>(argv.size()), argv.data(), KEYWORDS_QUIET, nullptr);
    FUZZ_CHECK(rc == RTN_OK);
    if (lob != nullptr) {
        copy_text(r.opt.lob_column_name, sizeof r.opt.lob_column_name, lob->name);
        copy_text(r.opt.lob_file_directory, sizeof r.opt.lob_file_directory, out.c_str());
        if (name_column != nullptr) {
            copy_text(r.opt.lob_file_column_name, sizeof r.opt.lob_file_column_name, name_column->name);
        }
        r.opt.out_mode = OUT_MODE_LOB_FILES;
    }
    if (identify(&r.opt) != RTN_OK) return;
    if (r.opt.dump_kind != DUMP_KIND_DATAPUMP && r.opt.dump_kind != DUMP_KIND_CLASSIC &&
        r.opt.dump_kind != DUMP_KIND_CLASSIC_DIRECT) {
        return;
    }
    run_driver(&r.opt, r.cat.get());
    FUZZ_CHECK(std::memchr(r.opt.out->message, '\0', sizeof r.opt.out->message) != nullptr);
}

bool is_lob(int type) { return type == COL_BLOB || type == COL_CLOB || type == COL_NCLOB; }

bool names_files(int type) { return type == COL_CHAR || type == COL_VARCHAR || type == COL_NUMBER; }

// LOB runs take the first LOB column the listing shows, and the first column of its
// table that can name the files.
void run_lob_files(uint8_t how, const std::string& dump, const std::string& out)
{
    run_records listing;
    run(listing, arguments(static_cast<uint8_t>((how & ~3) | RUN_LIST), dump, out), out, nullptr, nullptr);
    const catalogue& cat = *listing.cat;
    for (int e = 0; e < cat.entry_ct; ++e) {
        const catalogue_entry& entry = cat.entries[e];
        for (int c = 0; c < entry.column_ct && c < MAX_COLUMNS; ++c) {
            if (!is_lob(entry.columns[c].type)) continue;
            const column* name_column = nullptr;
            for (int n = 0; n < entry.column_ct && n < MAX_COLUMNS && name_column == nullptr; ++n) {
                if (names_files(entry.columns[n].type)) name_column = &entry.columns[n];
            }
            run_records r;
            run(r, arguments(how, dump, out), out, &entry.columns[c], name_column);
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    fuzz_quiet_stdout();
    unsetenv("QLV_DEBUG");
    const uint8_t how = data[0];
    const std::string dump = fuzz_write_file("input.dmp", data + 1, size - 1);
    const std::string out = fuzz_folder() + "/out";
    fuzz_empty_folder(out);
    if ((how & 3) == RUN_LOB) {
        run_lob_files(how, dump, out);
    } else {
        run_records r;
        run(r, arguments(how, dump, out), out, nullptr, nullptr);
        if ((how & 3) == RUN_LIST) {
            run_records first;
            std::vector<std::string> args = {"quilcli", "FILE=" + dump, "OUT_FILE=" + out + "/first.csv"};
            run(first, args, out, nullptr, nullptr);
        }
    }
    return 0;
}
