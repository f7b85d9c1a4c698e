// The keyword parser and its tokenizer. The input is a command line: arguments split at
// line feeds (argv[0] is the program). The parser speaks (into /dev/null), so its messages
// are formatted too; afterwards every text field of the option must still end inside
// its field.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/keyword_parser.h"
#include "core/keyword_tokenizer.h"
#include "core/records.h"
#include "fuzz_support.h"

namespace {

// N is deduced from the array itself, so the search covers the whole field and never reads past
// it.
template <size_t N>
bool ends_inside(const char (&field)[N])
{
    return std::memchr(field, '\0', N) != nullptr;
}

void check_option(const option& opt)
{
    FUZZ_CHECK(ends_inside(opt.dump_file));
    FUZZ_CHECK(ends_inside(opt.out_file));
    FUZZ_CHECK(ends_inside(opt.date_format_text));
    FUZZ_CHECK(ends_inside(opt.lob_column_name));
    FUZZ_CHECK(ends_inside(opt.lob_file_directory));
    FUZZ_CHECK(ends_inside(opt.lob_file_column_name));
    FUZZ_CHECK(ends_inside(opt.lob_file_extension));
    FUZZ_CHECK(ends_inside(opt.newline_char));
    FUZZ_CHECK(ends_inside(opt.out->message));
    // The counts are checked before the loops below use them as bounds.
    FUZZ_CHECK(opt.selected_table_ct >= 0 && opt.selected_table_ct <= MAX_SELECTIONS);
    FUZZ_CHECK(opt.selected_partition_ct >= 0 && opt.selected_partition_ct <= MAX_SELECTIONS);
    for (int i = 0; i < opt.selected_table_ct; ++i) {
        FUZZ_CHECK(ends_inside(opt.selected_tables[i].owner));
        FUZZ_CHECK(ends_inside(opt.selected_tables[i].name));
    }
    for (int i = 0; i < opt.selected_partition_ct; ++i) {
        FUZZ_CHECK(ends_inside(opt.selected_partitions[i].name));
        FUZZ_CHECK(ends_inside(opt.selected_partitions[i].table));
    }
}

FILE* sink()
{
    // Opened once and kept for the life of the process, so that repeated inputs do not use up file
    // handles.
    static FILE* null = std::fopen("/dev/null", "w");
    FUZZ_CHECK(null != nullptr);
    return null;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    keyword_tokenizer tk;
    tokenizer_start(&tk, input.data(), input.size());
    std::string token;
    size_t tokens = 0;
    while (tokenizer_next(&tk, &token) == RTN_OK) {
        FUZZ_CHECK(token.size() <= input.size());
        // Three input bytes may give at most three tokens. A tokenizer that reports success
        // without moving on is caught here instead of looping forever.
        FUZZ_CHECK(++tokens <= input.size());
    }
    for (size_t i = 0; i < input.size(); i += sjis_char_length(input.data(), input.size(), i)) {
        // Runs before the loop adds the length to `i`, so a length of 0 aborts rather than hangs.
        FUZZ_CHECK(sjis_char_length(input.data(), input.size(), i) >= 1);
    }

    std::vector<std::string> args = {"quilcli"};
    size_t start = 0;
    // Going one step past the last byte stores the final argument without a line feed after it.
    // "a\n\nb" gives "a", "" and "b", and an empty input gives one empty argument.
    for (size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\n') {
            args.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    std::vector<const char*> argv;
    // These pointers reach into `args`, which must not change until the parser is done.
    for (const auto& a : args) argv.push_back(a.c_str());
    auto opt = std::make_unique<option>();
    FUZZ_CHECK(option_setup(opt.get()) == RTN_OK);
    int rc = keywords_parse(opt.get(), static_cast<int>(argv.size()), argv.data(), KEYWORDS_LOUD, sink());
    // Bad arguments may be refused, but only with one of these results.
    FUZZ_CHECK(rc == RTN_OK || rc == KEYWORDS_HELP || rc == KEYWORDS_VERSION || rc == RTN_INVALID ||
               rc == RTN_OVERFLOW);
    check_option(*opt);
    // Only a crash would count here, so the result is dropped. The last argument always exists,
    // since the loop above adds at least one.
    keyword_number(args.back().c_str());
    option_teardown(opt.get());
    return 0;
}
