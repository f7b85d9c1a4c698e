// quilmask: writes a copy of a Data Pump dump with the values of chosen columns masked,
// driven by KEYWORD=value arguments.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "core/records.h"
#include "mask/mask_arguments.h"
#include "mask/mask_driver.h"
#include "mask/mask_prepare.h"
#include "mask/mask_random.h"
#include "mask/mask_settings.h"

namespace {

constexpr int EXIT_FAIL = -1;  // 255 to the shell

struct option_guard {
    option* opt;
    ~option_guard() { option_teardown(opt); }
};

void print_help() { console_write(stdout, mask_help_text(QL_RELEASE)); }

// A failure's message says what went wrong whatever its code (a write failure included),
// so it is printed as it stands, never as "UNKNOWN ERROR".
int report_result(const option& opt, int rc)
{
    if (rc == RTN_OK) return 0;
    if (opt.out->message[0] != '\0') console_printf(stderr, "%s\n", opt.out->message);
    return EXIT_FAIL;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc <= 1) {
        print_help();
        return EXIT_FAIL;
    }
    mask_random rng;
    mask_random_seed(&rng, static_cast<uint64_t>(std::time(nullptr)));

    static option opt;  // large: kept off the stack
    option_guard guard{&opt};
    if (mask_option_setup(&opt) != RTN_OK) {
        console_write(stderr, "\n");
        return EXIT_FAIL;
    }
    mask_settings ms;
    mask_settings_init(&ms);

    int rc = mask_parse_arguments(&opt, &ms, argc, argv, stderr);
    if (rc == MASK_ARGS_HELP) {
        print_help();
        return 0;
    }
    if (rc != RTN_OK) {
        console_printf(stderr, "%s\n", opt.out->message);
        return EXIT_FAIL;
    }
    mask_apply_environment(&opt);

    rc = mask_prepare_run(&opt);
    if (rc == RTN_OK) rc = mask_run(&opt, &ms, &rng);
    return report_result(opt, rc);
}
