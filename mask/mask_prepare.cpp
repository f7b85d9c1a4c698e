/*
 * Checks what kind of file the input is and fixes the output path in the option record.
 * identify_input turns the outcome of identify into a message and a return code, and
 * mask_prepare_run goes on from there only in a masking run. It then takes the path from
 * mask_output_path, stores it in opt->out_file and ends with the check of that output against the
 * input.
 */
#include "mask/mask_prepare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/console_text.h"
#include "core/identify.h"
#include "core/keyword_tokenizer.h"
#include "core/native_path.h"
#include "core/same_file.h"
#include "mask/mask_settings.h"

namespace {

// The dump reader may have refused the file for its own reasons: tell the user which.
int identify_input(option* opt)
{
    int rc = identify(opt);
    const char* text = nullptr;
    if (rc == RTN_OPEN) {
        std::snprintf(opt->out->message, sizeof opt->out->message, "ERROR: ダンプファイルオープンエラー (\"%s\")",
                      path_for_message(opt->dump_file).c_str());
        return RTN_OPEN;
    }
    // dump_kind is looked at only once identify has succeeded. Each text holds exactly one %s, for
    // the path filled in below.
    if (rc != RTN_OK) {
        text = "ERROR: 処理対象のファイルではありません。(%s)";
    } else if (opt->dump_kind == DUMP_KIND_COMPRESSED) {
        text = "ERROR: 圧縮ダンプファイルはサポートしていません。(%s)";
    } else if (opt->dump_kind != DUMP_KIND_DATAPUMP) {
        text = "ERROR: Data Pumpのダンプファイルではないためマスクできません。(%s)";
    }
    if (text == nullptr) return RTN_OK;
    std::snprintf(opt->out->message, sizeof opt->out->message, text, path_for_message(opt->dump_file).c_str());
    return RTN_INVALID;
}

}  // namespace

void mask_apply_environment(option* opt)
{
    if (std::getenv("QLM_DEBUG") != nullptr) opt->is_debug = 1;
}

std::string mask_output_path(const option& opt)
{
    if (opt.out_file[0] != '\0') return opt.out_file;
    // Paths are file-system bytes: a "/" there is never part of another character.
    std::string in = opt.dump_file;
    size_t last = in.rfind('/');
    if (last == std::string::npos || last == 0) return MASK_DEFAULT_OUTPUT;
    // The "/" is kept: "/data/in/a.dmp" has its last one at 8, so the first 9 bytes lead to
    // "/data/in/mask_expdp.dmp".
    return in.substr(0, last + 1) + MASK_DEFAULT_OUTPUT;
}

int mask_prepare_run(option* opt)
{
    int rc = identify_input(opt);
    if (rc != RTN_OK || opt->out_mode != MASK_OUT_RUN) return rc;
    std::string out = mask_output_path(*opt);
    // A path of exactly PATH_SIZE bytes passes and is copied with its NUL, so out_file must hold
    // PATH_SIZE + 1 bytes.
    if (out.size() > static_cast<size_t>(PATH_SIZE)) {
        std::snprintf(opt->out->message, sizeof opt->out->message, "ERROR: 出力ダンプファイルパス(%s)の長さが制限(%d)を超えています。",
                      path_for_message(out.c_str()).c_str(), PATH_SIZE);
        return RTN_OVERFLOW;
    }
    std::memcpy(opt->out_file, out.c_str(), out.size() + 1);
    return refuse_dump_as_output(opt, native_path(opt->out_file));
}
