// Every plain-XML metadata document of the real Data Pump dumps yields its table.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datapump/expdp_ddl.h"
#include "pump_test_support.h"
#include "tests/support/corpus_available.h"

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct file_closer {
    void operator()(FILE* fp) const { std::fclose(fp); }
};

// Gathered over all documents of one dump: names and masters hold OWNER.TABLE, masters being a
// subset of names, and types holds the COL_ value of every column met.
struct dump_tables {
    std::set<std::string> names;
    std::set<int> types;
    std::set<std::string> masters;
};

// Walks the blocks as the driver does and parses every metadata document.
void read_tables(const corpus_pump_dump& d, dump_tables* out)
{
    const std::string& path = d.file;
    std::unique_ptr<FILE, file_closer> fp(std::fopen(path.c_str(), "rb"));
    ASSERT_TRUE(fp) << path;
    auto opt = std::make_unique<option>();
    auto tbl = std::make_unique<table>();
    std::vector<char> text(EXPDP_TEXT_SIZE);
    char block[EXPDP_BLOCK_SIZE];
    for (int64_t at = 0;; at += EXPDP_BLOCK_SIZE) {
        ASSERT_EQ(fseeko(fp.get(), at, SEEK_SET), 0);
        // A short read ends the walk, so a partial last block is ignored.
        if (std::fread(block, 1, sizeof block, fp.get()) != sizeof block) break;
        if (!expdp_is_metadata_block(block, sizeof block)) continue;
        // Goes in as the offset of the document's first block and comes back moved on by the bytes
        // read, so position - at is the text length. The loop itself still advances one block from
        // at, so the later blocks of a long document are tested too and skipped unless they pass
        // as metadata.
        int64_t position = at;
        ASSERT_EQ(e2c_read_expdp_ddl(opt.get(), fp.get(), &position, block, text.data(), text.size()), 0);
        const size_t length = static_cast<size_t>(position - at);
        ASSERT_EQ(e2c_parse_expdp_ddl(opt.get(), text.data(), length, tbl.get()), 0)
            << d.file << " @" << at << ": " << tbl->message << opt->out->message;
        EXPECT_NE(tbl->owner[0], '\0');
        EXPECT_NE(tbl->name[0], '\0');
        EXPECT_GT(tbl->column_ct, 0);
        for (int i = 0; i < tbl->column_ct; ++i) {
            const column& c = tbl->columns[i];
            EXPECT_NE(c.name[0], '\0');
            EXPECT_NE(c.type_text[0], '\0');
            out->types.insert(c.type);
        }
        const std::string name = std::string(tbl->owner) + "." + tbl->name;
        out->names.insert(name);
        if (e2c_is_master_table(tbl.get(), nullptr)) out->masters.insert(name);
    }
}

int column_type_of(int type_num) { return expdp_column_type(type_num, 0); }

TEST(CorpusMetadata, EveryDocumentYieldsItsTable)
{
    QL_SKIP_WITHOUT_CORPUS("MANIFEST.tsv");
    std::vector<corpus_pump_dump> dumps = corpus_pump_dumps("datapump");
    ASSERT_FALSE(dumps.empty());
    for (const auto& d : dumps) {
        SCOPED_TRACE(d.file);
        dump_tables found;
        // A fatal assertion inside read_tables returns only from that function, so the comparisons
        // below still run on what was gathered up to then.
        read_tables(d, &found);
        EXPECT_EQ(found.names, d.tables);
        EXPECT_EQ(found.masters, std::set<std::string>{d.job});  // every dump carries its job's master table
        // Every column type met comes from a TYPE_NUM the manifest lists.
        std::set<int> allowed;
        // One TYPE_NUM can give several types depending on the column's property: 23 is RAW with 0
        // but BLOB with 128, and 1 becomes NVARCHAR2 with 0x800000.
        for (int n : d.type_nums) {
            allowed.insert(column_type_of(n));
            allowed.insert(expdp_column_type(n, 128));
            allowed.insert(expdp_column_type(n, 0x800000));
        }
        // NCLOB differs from CLOB by the column's character set, which expdp_column_type does not
        // take, so the loop above cannot produce it.
        allowed.insert(COL_NCLOB);
        for (int t : found.types) EXPECT_TRUE(allowed.count(t) == 1) << t;
    }
}

}  // namespace
