// quilcli: converts one dump from the console, driven by KEYWORD=value arguments.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apps/console_progress.h"
#include "apps/run_driver.h"
#include "core/console_text.h"
#include "core/help_text.h"
#include "core/identify.h"
#include "core/keyword_parser.h"
#include "core/records.h"
#include "values/charset_converter.h"
#include "writers/sql_lob.h"

namespace {

constexpr int EXIT_FAIL = -1;  // 255 to the shell

// Frees the option and the catalogue on every way out.
struct run_records {
    option opt{};
    std::unique_ptr<catalogue> cat = std::make_unique<catalogue>();
    bool opt_ready = false;
    bool cat_ready = false;
    ~run_records()
    {
        if (cat_ready) catalogue_teardown(cat.get());
        if (opt_ready) option_teardown(&opt);
    }
};

void print_help() { console_write(stdout, help_text(QL_RELEASE, HELP_CONSOLE)); }

void print_message(const option& opt) { console_printf(stderr, "%s\n", opt.out->message); }

// Text that lost characters on its way into the output is told once, at the run's end.
void report_replaced(const option& opt)
{
    const auto n = static_cast<unsigned long long>(qln_replaced_values());
    if (n == 0) return;
    if (opt.out_charset == CS_UTF8) {
        console_printf(stderr, "WARNING: ダンプの文字コードで読めないバイトを含む値または名前が%llu件あり、置換文字で出力しました。\n", n);
    } else {
        console_printf(stderr,
                       "WARNING: 出力文字コードにない文字を含む値または名前が%llu件あり、\"?\"で出力しました。"
                       "OUT_CHARSET=UTF8を指定するとすべての文字を出力できます。\n",
                       n);
    }
}

// LOB and LONG RAW values an SQL script could not carry stand there as NULL (an Oracle
// LOB as the empty LOB) with a comment: said once.
void report_lobs_left_out()
{
    const auto n = static_cast<unsigned long long>(sql_lobs_left_out());
    if (n == 0) return;
    console_printf(stderr,
                   "WARNING: SQLのリテラルに書けないLOB・LONG RAW値が%llu件あり、"
                   "NULL(OracleではBLOB・CLOB・NCLOBは空のLOB)とコメントで出力しました。\n",
                   n);
}

int identify_dump(option* opt)
{
    int rc = identify(opt);
    if (rc == RTN_OPEN) {
        console_printf(stderr, "ERROR: ダンプファイルオープンエラー (\"%s\")\n", path_for_message(opt->dump_file).c_str());
    } else if (rc == RTN_OK && opt->dump_kind == DUMP_KIND_COMPRESSED) {
        console_printf(stderr, "ERROR: 圧縮ダンプファイルはサポートしていません。(%s)\n",
                       path_for_message(opt->dump_file).c_str());
        rc = RTN_INVALID;
    } else if (rc != RTN_OK ||
               (opt->dump_kind != DUMP_KIND_DATAPUMP && opt->dump_kind != DUMP_KIND_CLASSIC &&
                opt->dump_kind != DUMP_KIND_CLASSIC_DIRECT)) {
        console_printf(stderr, "ERROR: 処理対象のファイルではありません。(%s)\n", path_for_message(opt->dump_file).c_str());
        rc = RTN_INVALID;
    }
    return rc;
}

// Every failure's message already says what went wrong (a reader's internal code such as an
// overflow may reach here with it), so it is printed as it stands, never as "UNKNOWN ERROR".
int report_result(const option& opt, int rc)
{
    if (rc == RTN_OK) return 0;
    if (opt.out->message[0] != '\0') print_message(opt);
    return EXIT_FAIL;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc <= 1) {
        print_help();
        return 0;
    }
    run_records r;
    if (option_setup(&r.opt) != RTN_OK) {
        print_message(r.opt);
        return EXIT_FAIL;
    }
    r.opt_ready = true;
    // A console workbook holds every row of every table; thumbnails are asked for.
    r.opt.is_all_unlimited = FLAG_YES;
    r.opt.is_thumbnail = FLAG_NO;
    if (catalogue_setup(r.cat.get()) != RTN_OK) {
        console_write(stderr, "ERROR: メモリ不足です。処理を中断します。\n");
        return EXIT_FAIL;
    }
    r.cat_ready = true;

    int rc = keywords_parse(&r.opt, argc, argv, KEYWORDS_LOUD, stderr);
    if (rc == KEYWORDS_HELP) {
        print_help();
        return 0;
    }
    if (rc == KEYWORDS_VERSION) {
        console_write(stdout, version_line("quilcli", QL_RELEASE));
        return 0;
    }
    if (rc != RTN_OK) {
        print_message(r.opt);
        return EXIT_FAIL;
    }
    if (std::getenv("QLV_DEBUG") != nullptr) r.opt.is_debug = 1;

    if (identify_dump(&r.opt) != RTN_OK) return EXIT_FAIL;
    console_progress progress(r.opt);
    run_watch watch;
    watch.context = &progress;
    watch.table = [](void* p, const table_plan& plan) { static_cast<console_progress*>(p)->table(plan); };
    watch.row = [](void* p, const dump*, const table*) { static_cast<console_progress*>(p)->row(); };
    rc = run_driver_watched(&r.opt, r.cat.get(), progress.active() ? &watch : nullptr);
    progress.finish(r.opt, rc == RTN_OK);
    report_replaced(r.opt);
    report_lobs_left_out();
    return report_result(r.opt, rc);
}
