// datapump_csv make FILE MB [WE8MSWIN1252]
//                             writes a Data Pump dump of about MB megabytes: one table
//                             of NUMBER and VARCHAR2 columns in rows of about 100 bytes,
//                             in AL32UTF8 or, with accented words, in WE8MSWIN1252.
// datapump_csv convert FILE   converts its first table to CSV on standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/records.h"
#include "datapump/datapump_driver.h"
#include "tools/fixture/datapump_rows.h"
#include "writers/csv_writer.h"

namespace {

std::string number_bytes(long long n)
{
    // Base-100 digits of a positive integer, as Oracle stores them.
    std::string digits;
    while (n > 0) {
        digits.insert(digits.begin(), static_cast<char>(n % 100 + 1));
        n /= 100;
    }
    return std::string(1, static_cast<char>(0xC0 + digits.size())) + digits;
}

int make(const char* path, long long megabytes, bool western)
{
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 1;
    pump_fixture_table t;
    t.owner = "BENCH";
    t.name = "ROWS";
    int text_id = western ? 178 : 873;
    t.charset = western ? "WE8MSWIN1252" : "AL32UTF8";
    t.columns = {{"ID", 2, 22, 0, 0},
                 {"NAME", 1, 40, 0, text_id},
                 {"CITY", 1, 30, 0, text_id},
                 {"NOTE", 1, 60, 0, text_id}};
    // Block 0, then the table's document; its rows follow right behind it.
    std::string head = pump_fixture_dump({}) + pump_fixture_document(t);
    std::fwrite(head.data(), 1, head.size(), out);
    static const char* const plain[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
    // Code page 1252: café, müller, señor, €uro, façade, naïve, crème, öl.
    static const char* const accented[] = {"caf\xE9", "m\xFCller", "se\xF1or", "\x80uro",
                                           "fa\xE7" "ade", "na\xEFve", "cr\xE8me", "\xF6l"};
    const char* const* words = western ? accented : plain;
    long long target = megabytes << 20, written = static_cast<long long>(head.size());
    std::string batch;
    for (long long i = 1; written < target; ++i) {
        std::string name = std::string(words[i % 8]) + " " + words[(i / 8) % 8] + " " + words[(i / 64) % 8];
        std::string note = "note " + std::to_string(i) + " " + words[(i * 7) % 8] + words[(i * 3) % 8];
        batch += pump_row(60, {pump_value(number_bytes(i)), pump_value(name), pump_value(words[(i * 5) % 8]),
                               pump_value(note)});
        if (batch.size() > (1 << 20)) {
            written += static_cast<long long>(batch.size());
            std::fwrite(batch.data(), 1, batch.size(), out);
            batch.clear();
        }
    }
    batch += "\xFF";
    batch.resize((written + batch.size() + 4095) / 4096 * 4096 - written, '\0');
    std::fwrite(batch.data(), 1, batch.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}

int convert(const char* path)
{
    option opt{};
    catalogue cat{};
    if (option_setup(&opt) != RTN_OK || catalogue_setup(&cat) != RTN_OK) return 1;
    std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", path);
    bind_row_writer(&opt);
    int rc = datapump_convert(&opt, &cat);
    if (rc != RTN_OK) std::fprintf(stderr, "rc=%d %s\n", rc, opt.out->message);
    catalogue_teardown(&cat);
    option_teardown(&opt);
    return rc == RTN_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "make") == 0) {
        return make(argv[2], std::atoll(argv[3]), argc == 5 && std::strcmp(argv[4], "WE8MSWIN1252") == 0);
    }
    if (argc == 3 && std::strcmp(argv[1], "convert") == 0) return convert(argv[2]);
    std::fprintf(stderr, "usage: datapump_csv make FILE MB [WE8MSWIN1252] | datapump_csv convert FILE\n");
    return 2;
}
