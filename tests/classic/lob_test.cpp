// LONG and LOB values: what rows keep of them, and the LOB files of LOB_COLUMN_NAME runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "classic_test_support.h"
#include "dump_builder.h"
#include "tests/captured_lobs.h"
#include "tests/support/corpus_available.h"

namespace {

const std::string ONE = "\xc1\x02";
const std::string TWO = "\xc1\x03";

// Table D (ID, NAME, DOC BLOB): row 1 keeps its LOB in the row, rows 2 and 3 in the
// LOB section (one chunk, and LONG form in two chunks); an empty second name is NULL.
// Table N has no DOC column.
std::string lob_dump(const std::string& second_name, const std::string& third_name = "third")
{
    dump_builder b;
    b.table("D", "\"ID\" NUMBER, \"NAME\" VARCHAR2(20), \"DOC\" BLOB");
    b.data_header({{2, 22}, {1, 20}, {113, 86}}, {"DOCUMENT"});
    b.value(ONE);
    b.value("first");
    b.inline_lob({"in", "line"});
    b.end_row();
    b.value(TWO);
    if (second_name.empty()) {
        b.null();
    } else {
        b.value(second_name);
    }
    b.null();
    b.word(1);
    b.value("chunk");
    b.value("\xc1\x04");
    b.value(third_name);
    b.null();
    b.word(1);
    b.word(0xFFFC);
    b.raw(std::string("\x07\0\0\0\0\0\0\0", 8));
    b.value("lon");
    b.value("gish");
    b.end_table();
    b.table("N", "\"ID\" NUMBER");
    b.data_header({{2, 22}});
    b.value(ONE);
    b.end_row();
    b.end_table();
    b.end_dump();
    return b.bytes;
}

TEST(LobValues, RowsShowPlaceholdersAndGoOnAfterTheLobSection)
{
    temp_folder folder;
    write_file(folder.file("d.dmp"), lob_dump("second"));
    classic_run r;
    r.dump_file(folder.file("d.dmp"));
    r.all(folder.path.string());
    ASSERT_EQ(r.run(), RTN_OK) << r.message;
    EXPECT_EQ(joined_lines(read_file(folder.file("D.csv"))),
              "ID,NAME,DOC|\"1\",\"first\",\"%BLOB%_3\"|\"2\",\"second\",|\"3\",\"third\",");
    EXPECT_EQ(joined_lines(read_file(folder.file("N.csv"))), "ID|\"1\"");
}

TEST(LobValues, BytesAreKeptPerRowForASinkThatWantsThem)
{
    temp_folder folder;
    write_file(folder.file("d.dmp"), lob_dump("second"));
    classic_run r;
    r.dump_file(folder.file("d.dmp"));
    r.all(folder.path.string());
    captured_lobs seen;
    r.opt.out->hooks = &seen.hooks;
    ASSERT_EQ(r.run(), RTN_OK) << r.message;
    using kept = std::vector<std::string>;
    // In the row's place, in the LOB section in one chunk and in the LONG form; table N has none.
    EXPECT_EQ(seen.rows, (std::vector<kept>{{"2:inline"}, {"2:chunk"}, {"2:longish"}, {}}));
}

// The LONG value ends its row: its column and the ones after it come out NULL.
TEST(LobValues, LongValueEndsItsRow)
{
    dump_builder b;
    b.table("L", "\"ID\" NUMBER, \"TXT\" LONG, \"AFTER\" NUMBER");
    b.data_header({{2, 22}, {8, 0}, {2, 22}});
    b.value(ONE);
    b.long_value({"ab", "cd"});
    b.value(TWO);
    b.null();
    b.value(ONE);
    b.end_row();
    b.end_table();
    temp_folder folder;
    b.end_dump();
    write_file(folder.file("l.dmp"), b.bytes);
    classic_run r;
    r.dump_file(folder.file("l.dmp"));
    r.out_file(folder.file("out.csv"));
    ASSERT_EQ(r.run(), RTN_OK) << r.message;
    EXPECT_EQ(joined_lines(read_file(folder.file("out.csv"))), "ID,TXT,AFTER|\"1\",,|\"2\",,\"1\"");
}

struct lob_file_case {
    const char* what;
    const char* table;
    const char* name_column;
    const char* second_name;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    int rc;
    const char* third_name = "third";
};

const lob_file_case LOB_FILE_CASES[] = {
    {"by row number", "", "", "second", {{"2.lob", "chunk"}, {"3.lob", "longish"}}, RTN_OK},
    {"by a column's value", "D", "name", "second", {{"second.lob", "chunk"}, {"third.lob", "longish"}}, RTN_OK},
    {"a name that leaves the folder", "", "NAME", "../up", {{"__up.lob", "chunk"}, {"third.lob", "longish"}}, RTN_OK},
    {"control bytes in the name", "", "NAME", "a\x07\x1b[31m\x7f", {{"a__[31m_.lob", "chunk"}, {"third.lob", "longish"}},
     RTN_OK},
    {"a table without the column", "N", "", "second", {}, RTN_ERROR},
    {"two rows of one name", "", "NAME", "third", {{"third.lob", "chunk"}, {"third_2.lob", "longish"}}, RTN_OK},
    {"a name that is another row's number", "", "NAME", "", {{"2.lob", "chunk"}, {"2_2.lob", "longish"}}, RTN_OK,
     "2"},
};

class LobFiles : public testing::TestWithParam<lob_file_case> {};

TEST_P(LobFiles, OneFilePerRowWithAValue)
{
    const lob_file_case& c = GetParam();
    temp_folder folder;
    write_file(folder.file("d.dmp"), lob_dump(c.second_name, c.third_name));
    std::filesystem::create_directory(folder.path / "lobs");
    classic_run r;
    r.dump_file(folder.file("d.dmp"));
    if (c.table[0] != '\0') {
        r.select_table("", c.table);
    }
    r.lob_column("doc", folder.file("lobs"));
    r.set_text(r.opt.lob_file_column_name, sizeof r.opt.lob_file_column_name, c.name_column);
    EXPECT_EQ(r.run(), c.rc) << c.what << ": " << r.message;
    size_t written = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path)) {
        written += entry.is_regular_file() && entry.path().filename() != "d.dmp" ? 1 : 0;
    }
    EXPECT_EQ(written, c.files.size()) << c.what;
    for (const auto& [name, contents] : c.files) {
        EXPECT_EQ(read_file(folder.file("lobs/" + name)), contents) << c.what << " " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, LobFiles, testing::ValuesIn(LOB_FILE_CASES));

TEST(LobFiles, AFileThatIsTheDumpItselfIsNotWritten)
{
    // The dump lies among the LOB files as "2.lob", the name of its second row's file.
    temp_folder folder;
    const std::string dump = folder.file("2.lob");
    const std::string bytes = lob_dump("second");
    write_file(dump, bytes);
    classic_run r;
    r.dump_file(dump);
    r.lob_column("doc", folder.path.string());
    EXPECT_EQ(r.run(), RTN_OPEN);
    EXPECT_EQ(r.message, "ERROR: 出力先(\"" + dump + "\")がダンプファイル(\"" + dump + "\")と同じファイルです。");
    EXPECT_TRUE(read_file(dump) == bytes);
    EXPECT_FALSE(std::filesystem::exists(folder.file("3.lob")));
}

TEST(LobFilesOfARealDump, PicturesComeOutWhole)
{
    QL_SKIP_WITHOUT_CORPUS("DeathBeforeHon-hr__data.dmp");
    // PIC keeps JPEG and PNG pictures in PIC_DATA (and the text "undefined" in one row);
    // each file holds a picture from its start marker to its end marker, or as many bytes
    // as PIC_SIZE states.
    std::string dump = std::string(QL_CORPUS_DIR) + "/DeathBeforeHon-hr__data.dmp";
    temp_folder folder;
    classic_run sizes;
    sizes.dump_file(dump);
    sizes.select_table("", "PIC");
    sizes.out_file(folder.file("pic.csv"));
    ASSERT_EQ(sizes.run(), RTN_OK) << sizes.message;

    classic_run r;
    r.dump_file(dump);
    r.lob_column("PIC_DATA", folder.path.string());
    r.set_text(r.opt.lob_file_column_name, sizeof r.opt.lob_file_column_name, "PIC_ID");
    r.set_text(r.opt.lob_file_extension, sizeof r.opt.lob_file_extension, "jpg");
    ASSERT_EQ(r.run(), RTN_OK) << r.message;

    std::vector<std::string> lines = split_lines(read_file(folder.file("pic.csv")));
    ASSERT_GT(lines.size(), 1u);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields = split_fields(lines[i]);  // PIC_ID first, PIC_SIZE fourth
        ASSERT_GT(fields.size(), 3u);
        std::string picture = read_file(folder.file(fields[0] + ".jpg"));
        bool stated_size = std::to_string(picture.size()) == fields[3];
        bool jpeg = picture.compare(0, 3, "\xff\xd8\xff") == 0 &&
                    picture.compare(picture.size() - 2, 2, "\xff\xd9") == 0;
        bool png = picture.size() > 12 && picture.compare(0, 4, "\x89PNG") == 0 &&
                   picture.compare(picture.size() - 8, 4, "IEND") == 0;
        EXPECT_TRUE(jpeg || png || stated_size) << fields[0];
    }
}

}  // namespace
