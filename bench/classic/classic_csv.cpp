// classic_csv DUMP [OUT.csv | LIST | ALL DIR | UTF8 OUT.csv]: converts the first table of
// a classic dump to CSV, lists its tables, or writes every table into DIR.
#include <cstdio>
#include <cstring>

#include "classic/classic_driver.h"
#include "core/console_text.h"
#include "core/records.h"
#include "writers/csv_writer.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: classic_csv DUMP [OUT.csv | LIST | ALL DIR | UTF8 OUT.csv]\n");
        return 2;
    }
    option opt;
    catalogue cat{};
    if (option_setup(&opt) != RTN_OK || catalogue_setup(&cat) != RTN_OK) {
        return 1;
    }
    std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", argv[1]);
    // Index of the next unread argument. UTF8 moves it on by one, so in "DUMP UTF8 OUT.csv" the
    // output name is argv[3].
    int arg = 2;
    if (argc > arg && std::strcmp(argv[arg], "UTF8") == 0) {
        opt.out_charset = CS_UTF8;
        ++arg;
    }
    if (argc > arg && std::strcmp(argv[arg], "LIST") == 0) {
        opt.out_mode = OUT_MODE_LIST;
    } else if (argc > arg + 1 && std::strcmp(argv[arg], "ALL") == 0) {
        // Needs a directory after it; a lone ALL falls to the next branch and is taken as the
        // output file's name.
        opt.out_mode = OUT_MODE_ALL;
        opt.out_method = OUT_METHOD_TEXT_PER_TABLE;
        std::snprintf(opt.out_file, sizeof opt.out_file, "%s", argv[arg + 1]);
    } else if (argc > arg) {
        std::snprintf(opt.out_file, sizeof opt.out_file, "%s", argv[arg]);
    }
    // Comes after the arguments have filled the option, which is all this call is given to go by.
    bind_row_writer(&opt);
    int rc = classic_convert(&opt, &cat);
    // Printed whatever rc is; the exit status follows rc alone.
    if (opt.message[0] != '\0') {
        console_write(stderr, opt.message);
        std::fputc('\n', stderr);
    }
    catalogue_teardown(&cat);
    option_teardown(&opt);
    return rc == RTN_OK ? 0 : 1;
}
