// Tests over the real dumps of ../shared/corpus skip, saying why, in a checkout that has
// no such folder, instead of failing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline bool corpus_has(const std::string& file)
{
    return std::filesystem::exists(std::string(QL_CORPUS_DIR) + "/" + file);
}

#define QL_SKIP_WITHOUT_CORPUS(file)                                                                 \
    if (!corpus_has(file))                                                                           \
    GTEST_SKIP() << QL_CORPUS_DIR "/" << (file) << " is missing (a checkout without ../shared): the " \
                                                   "real dumps cannot be checked here"

// Real dumps that Oracle's export left without their closing records (the export
// stopped): readers convert what they hold and then fail, saying where the file ends.
inline bool corpus_cut_by_export(const std::string& file)
{
    const std::string name = std::filesystem::path(file).filename().string();
    return name == "dongkoo81-test__exp_demo.dmp" ||  // cut in its constraints, after all table data
           name == "huudangphan-QLKho__backup.DMP";   // the header alone
}
