/*
 * Checks how a metadata document is read out of a dump that also holds row data. Each test builds
 * a dump image in memory, writes it to a temporary file and lets reader load the first block and
 * call e2c_read_expdp_ddl, which has to fetch the remaining blocks itself. The checks cover the
 * returned code, the text and the place where reading stops, since the rows begin directly behind
 * the document. The block signature is tested on plain byte strings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "datapump/expdp_ddl.h"
#include "pump_test_support.h"

namespace {

constexpr size_t BLOCK = EXPDP_BLOCK_SIZE;

// A dump image: `before` data blocks, then a metadata document of `doc_length` bytes
// (padded with 'x' before "</ROWSET>"), then the bytes "ROWDATA" and padding up to
// `total` bytes.
std::string dump_image(size_t before, size_t doc_length, size_t total)
{
    std::string data(before * BLOCK, 'd');
    std::string doc("\0\xb2<?xml version=\"1.0\"?><ROWSET>", 32);
    // doc_length has to cover the opening and the 9 bytes of "</ROWSET>", as the subtraction is
    // unsigned and would wrap.
    doc += std::string(doc_length - doc.size() - 9, 'x') + "</ROWSET>";
    data += doc + "ROWDATA";
    if (data.size() < total) data += std::string(total - data.size(), 'z');
    // With a total smaller than the content this cuts the image, which is how the tests get files
    // that end inside a document.
    data.resize(total);
    return data;
}

// The image as a file in a folder of its own: tests run in parallel processes.
struct dump_file {
    // Declared before path, whose initialiser uses it. The destructor closes the file before the
    // folder is removed with its members.
    pump_temp_folder folder;
    std::string path = folder.file("read_ddl.dmp");
    FILE* fp = nullptr;
    explicit dump_file(const std::string& bytes)
    {
        write_file(path, bytes);
        fp = std::fopen(path.c_str(), "rb");
    }
    ~dump_file()
    {
        if (fp != nullptr) std::fclose(fp);
    }
};

// Owns the option record, the sink it points to and the text buffer, so each case starts with
// fresh ones.
struct reader {
    std::unique_ptr<option> opt = std::make_unique<option>();
    std::unique_ptr<output_sink> sink = std::make_unique<output_sink>();
    std::vector<char> text = std::vector<char>(EXPDP_TEXT_SIZE);
    int64_t position = 0;
    reader() { opt->out = sink.get(); }

    // Reads the block at `at` as the driver does, then the document.
    int read(dump_file& f, int64_t at)
    {
        std::snprintf(opt->dump_file, sizeof opt->dump_file, "%s", f.path.c_str());
        char block[BLOCK];
        fseeko(f.fp, at, SEEK_SET);
        // A file too short for its first block gives -999 here, before the function under test is
        // called.
        if (std::fread(block, 1, BLOCK, f.fp) != BLOCK) return -999;
        position = at;
        return e2c_read_expdp_ddl(opt.get(), f.fp, &position, block, text.data(), text.size());
    }
};

std::string next_bytes(FILE* fp, size_t n)
{
    // Near the end of the file the string shrinks to the bytes really read, so a comparison fails
    // instead of seeing padding.
    std::string s(n, '\0');
    s.resize(std::fread(s.data(), 1, n, fp));
    return s;
}

TEST(ReadMetadata, DocumentOverOneOrMoreBlocks)
{
    // With BLOCK + 4 bytes the 9-byte end tag has 5 bytes in the first block and 4 in the second,
    // so a search within single blocks would miss it.
    struct read_case {
        const char* title;
        size_t before;
        size_t doc_length;
    } cases[] = {
        {"inside the first block", 0, 500},
        {"after data blocks", 2, 500},
        {"over three blocks", 1, 2 * BLOCK + 100},
        {"tag split over two blocks", 0, BLOCK + 4},
        {"tag ends at a block boundary", 0, 2 * BLOCK},
        {"largest document", 0, EXPDP_MAX_DDL_BLOCKS * BLOCK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Leaves at least one whole block behind the document: 1 block before and 2 * BLOCK + 100
        // bytes make 5 blocks, with the document ending in the fourth.
        dump_file f(dump_image(c.before, c.doc_length, (c.before + c.doc_length / BLOCK + 2) * BLOCK));
        reader r;
        const int64_t start = static_cast<int64_t>(c.before * BLOCK);
        ASSERT_EQ(r.read(f, start), 0);
        const int64_t end = start + static_cast<int64_t>(c.doc_length);
        EXPECT_EQ(r.position, end);
        // The file's own offset has to agree with the returned position, though blocks are read
        // whole and reach past the tag.
        EXPECT_EQ(ftello(f.fp), end);
        // Built from a bare pointer, the string runs to the first NUL, so this also proves that
        // the text ends at the tag and holds no row bytes.
        EXPECT_EQ(std::string(r.text.data() + c.doc_length - 9), "</ROWSET>");
        EXPECT_TRUE(expdp_is_metadata_block(r.text.data(), BLOCK));
        EXPECT_EQ(next_bytes(f.fp, 7), "ROWDATA");
    }
}

TEST(ReadMetadata, Failures)
{
    // A 256th block would be needed.
    {
        dump_file f(dump_image(0, (EXPDP_MAX_DDL_BLOCKS + 1) * BLOCK, (EXPDP_MAX_DDL_BLOCKS + 2) * BLOCK));
        reader r;
        EXPECT_EQ(r.read(f, 0), RTN_OVERFLOW);
    }
    // The file ends inside a block.
    {
        // The third block has only 100 of its bytes in the file.
        dump_file f(dump_image(0, 3 * BLOCK, 2 * BLOCK + 100));
        reader r;
        EXPECT_EQ(r.read(f, 0), RTN_READ);
        EXPECT_EQ(sjis_to_utf8(r.opt->out->message), "ERROR: ダンプファイル読み込みエラー (\"" + f.path + "\")");
    }
    // The buffer is too small for the blocks the document needs.
    {
        dump_file f(dump_image(0, 3 * BLOCK, 4 * BLOCK));
        reader r;
        // Room for two blocks and one byte more, where the document needs three blocks.
        r.text.resize(2 * BLOCK + 1);
        EXPECT_EQ(r.read(f, 0), RTN_OVERFLOW);
    }
}

TEST(ReadMetadata, EndOfFileBeforeTheDocumentEnds)
{
    // Unlike the cut file in Failures, this one ends exactly at a block boundary. That is no
    // error: the call returns 0 with the three blocks there are, and the last byte is still
    // padding.
    dump_file f(dump_image(0, 5 * BLOCK, 3 * BLOCK));
    reader r;
    ASSERT_EQ(r.read(f, 0), 0);
    EXPECT_EQ(r.position, static_cast<int64_t>(3 * BLOCK));
    EXPECT_EQ(r.text[3 * BLOCK], '\0');
    EXPECT_EQ(r.text[3 * BLOCK - 1], 'x');
}

TEST(ReadMetadata, MetadataBlockSignature)
{
    // The two id bytes may have different values but must be there. The signature reaches to the
    // quote behind "version=": 17 bytes pass, and the same bytes without the quote do not.
    struct sig_case {
        std::string bytes;
        bool is_metadata;
    } cases[] = {
        {std::string("\0\xb2<?xml version=\"1.0\"?>", 23), true},
        {std::string("\x03\x69<?xml version=\"", 17), true},
        {std::string("\x03\x69<?xml version=", 16), false},
        {"<?xml version=\"1.0\"?>", false},
        {std::string("\0\0KGC", 5), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expdp_is_metadata_block(c.bytes.data(), c.bytes.size()), c.is_metadata) << c.bytes;
    }
}

}  // namespace
