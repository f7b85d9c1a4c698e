// LOB files of a real dump's CLOBs: a Korean export of a UTF-8 database, whose CLOBs Oracle
// keeps in UTF-16. Each UTF-8 file must hold exactly the stored text, checked against the
// C library's own conversion of the stored bytes.
#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <string>

#include "classic_test_support.h"
#include "tests/support/corpus_available.h"

namespace {

// The C library's UTF-16BE to UTF-8, or "(invalid)" when the bytes are no UTF-16.
std::string utf16_to_utf8(const std::string& in)
{
    iconv_t cd = iconv_open("UTF-8", "UTF-16BE");
    std::string out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t left = in.size();
    size_t room = out.size();
    const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
    iconv_close(cd);
    if (!ok) return "(invalid)";
    out.resize(out.size() - room);
    return out;
}

}  // namespace

TEST(LobTextFilesOfARealDump, KoreanClobsComeOutAsTheirText)
{
    QL_SKIP_WITHOUT_CORPUS("alstndhffla-Project__project.dmp");
    const std::string dump = std::string(QL_CORPUS_DIR) + "/alstndhffla-Project__project.dmp";
    temp_folder folder;
    std::filesystem::create_directory(folder.path / "stored");
    std::filesystem::create_directory(folder.path / "utf8");
    classic_run stored;
    stored.dump_file(dump);
    stored.select_table("", "BOARD");
    stored.lob_column("CONTENTS", folder.file("stored"));
    stored.opt.out_charset = -1;  // no conversion: the bytes as the dump holds them
    ASSERT_EQ(stored.run(), RTN_OK) << stored.message;
    classic_run utf8;
    utf8.dump_file(dump);
    utf8.select_table("", "BOARD");
    utf8.lob_column("CONTENTS", folder.file("utf8"));
    utf8.opt.out_charset = CS_UTF8;
    ASSERT_EQ(utf8.run(), RTN_OK) << utf8.message;

    size_t files = 0;
    size_t hangul = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path / "stored")) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const std::string text = read_file(folder.file("utf8/" + entry.path().filename().string()));
        EXPECT_EQ(text, utf16_to_utf8(read_file(entry.path().string())));
        hangul += text.find("\xEB") != std::string::npos || text.find("\xEC") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(files, 5u);      // the rows whose CONTENTS is not NULL
    EXPECT_EQ(hangul, 3u);     // three of them are written in Korean
}
