// The Excel output on hand-made tables: sheet names, heading rows, typed and literal
// cells, text that is no text, the row limit and the table-definition block. The book's
// model is read before it is saved; saving is checked on a real file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/pictures/samples/sample_pictures.h"
#include "rows/row_output.h"
#include "values/value.h"
#include "workbook/book_model.h"
#include "writers/xlsx_run.h"
#include "writers/xlsx_sheet_name.h"
#include "writers/xlsx_thumbnails.h"
#include "writers/xlsx_writer.h"

namespace fs = std::filesystem;

namespace {

// One naming case: the owner and table of a dump and the sheet name they must give.
struct sheet_case {
    const char* owner;
    const char* table;
    const char* expected;
};

TEST(XlsxSheetName, LegalNamesFromOwnerAndTable)
{
    const sheet_case cases[] = {
        {"SCOTT", "EMP", "SCOTT.EMP"},
        // 30 characters with the dot still fit; 31 take the table alone.
        {"OWNER_14_CHARS", "TABLE_15_CHARS_", "OWNER_14_CHARS.TABLE_15_CHARS_"},
        {"OWNER_15_CHARS_", "TABLE_15_CHARS_", "TABLE_15_CHARS_"},
        {"A", "THE_TABLE_NAME_IS_LONGER_THAN_THIRTY_ONE", "THE_TABLE_NAME_IS_LONGER_THAN_T"},
        {"S", "A/B:C?D*E[F]G\\H\"I", "S.A_B_C_D_E_F_G_H_I"},
        {"", "'QUOTED'", "_QUOTED_"},
        {"OWN", "T\x01X", "OWN.T_X"},
        {"", "", "_"},
        {"사용자", "테이블", "사용자.테이블"},
    };
    for (const sheet_case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(xlsx_sheet_candidate(c.owner, c.table), c.expected);
    }
    // A cut never splits a character.
    std::string korean;
    for (int i = 0; i < 40; ++i) korean += "가";
    std::string cut = xlsx_sheet_candidate("", korean);
    // The limit counts characters, not bytes: 31 of the 40 syllables stay, at three UTF-8 bytes
    // each, so 93 bytes.
    EXPECT_EQ(cut.size(), 31u * 3);
}

TEST(XlsxSheetName, TakenNamesGetASuffix)
{
    // The list mixes cases on purpose, because names differing only in case count as the same
    // sheet.
    std::vector<std::string> taken = {"EMP", "emp~2", "THE_TABLE_NAME_IS_LONGER_THAN_T"};
    EXPECT_EQ(xlsx_unique_sheet_name(taken, "DEPT"), "DEPT");
    // "Emp" meets "EMP" and "Emp~2" meets "emp~2", so the first free number is 3.
    EXPECT_EQ(xlsx_unique_sheet_name(taken, "Emp"), "Emp~3");
    // The suffix has to fit inside the 31 characters: the name is cut to 29 and "~2" brings it
    // back to 31.
    EXPECT_EQ(xlsx_unique_sheet_name(taken, "THE_TABLE_NAME_IS_LONGER_THAN_T"), "THE_TABLE_NAME_IS_LONGER_THAN~2");
    // "history" is not in the list, yet it is treated as taken: Excel reserves that sheet name.
    EXPECT_EQ(xlsx_unique_sheet_name(taken, "history"), "history~2");
}

// Collects the writer's notices in the order they arrive, so tests can check their number, kind
// and wording.
struct notice_log {
    std::vector<std::pair<int, std::string>> notices;
    // Has the plain function form the notice sink calls; self is the pointer given beside it and
    // must be a notice_log.
    static void add(void* self, xlsx_notice_kind kind, const char* text)
    {
        static_cast<notice_log*>(self)->notices.emplace_back(kind, text);
    }
};

// A run on a fresh folder with one table whose columns are set by each test; tables and
// rows reach the writer's sink through the row layer as the readers hand them over.
struct xlsx_fixture {
    // Each test gets its own folder, named by test and process id, so parallel runs do not meet.
    fs::path folder;
    option opt{};
    dump dp{};
    std::unique_ptr<table> tbl = std::make_unique<table>();
    record rec{};
    notice_log log;
    // The options point to hooks and hooks point to this sink, so the fixture must stay where it
    // was built while a run is open.
    row_sink sink{};
    row_hooks hooks;
    row_output out;
    // The table begun last, compared by address: a copy of a table counts as another table even
    // with the same names.
    const table* begun = nullptr;

    explicit xlsx_fixture(const char* name)
    {
        folder = fs::temp_directory_path() / ("ql_xlsx_" + std::string(name) + "_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        option_setup(&opt);
        values_create(&rec);
        dp.dump_type = DUMP_KIND_DATAPUMP;
        opt.out_mode = OUT_MODE_ALL;
        opt.out_method = OUT_METHOD_EXCEL;
        // Thumbnails are off unless a test turns them on, which it must do before begin().
        opt.is_thumbnail = FLAG_NO;
        std::snprintf(tbl->owner, sizeof tbl->owner, "SCOTT");
        std::snprintf(tbl->name, sizeof tbl->name, "EMP");
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot stand in a constructor. The run is open from here on; tests may still change
        // options that are read at table or row time.
        EXPECT_EQ(xlsx_run_begin(&opt, folder.c_str(), xlsx_notice_sink{notice_log::add, &log}), RTN_OK);
    }
    // The table's rows begin (the sink's begin); the thumbnail switch is read here.
    int begin(const table* t = nullptr)
    {
        if (t == nullptr) t = tbl.get();
        // The table before must be closed first, as the row layer handles one table at a time
        // here. This also holds when the same table is begun twice.
        if (begun != nullptr) rows_table_end(out, table_status::complete);
        // The sink is made anew for each table and hooked in before rows_attach, so the row layer
        // starts the table with the current options.
        sink = xlsx_row_sink(&opt);
        hooks.sink = &sink;
        opt.out->hooks = &hooks;
        rows_attach(out, &opt);
        begun = t;
        return rows_table_begin(out, dp, *t);
    }
    // One row of `rec` for table `t`, begun first when another table was begun last.
    int write_row(table* t = nullptr)
    {
        if (t == nullptr) t = tbl.get();
        // A test that called begin() itself does not begin the table again here, which lets it
        // keep LOB values between begin() and the row. Going back to an earlier table does begin
        // it again.
        if (begun != t) {
            int rc = begin(t);
            if (rc != RTN_OK) return rc;
        }
        return rows_deliver(out, &opt, &dp, t, &rec);
    }
    // Keeps a LOB value for the next row as a reader does.
    void keep_lob(int column, const std::string& bytes)
    {
        row_lobs_take(out.lobs, column, reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int64_t>(bytes.size()));
    }
    ~xlsx_fixture()
    {
        // A run still open, as when an ASSERT left the test early, is ended before the options it
        // uses are torn down and before its folder is deleted.
        if (opt.out->xlsx != nullptr) xlsx_run_end(&opt, RTN_ERROR);
        values_free(&rec);
        option_teardown(&opt);
        fs::remove_all(folder);
    }
    void add_column(const char* name, const char* type_text, int charset = CS_UTF8)
    {
        // The slot is fetched before the count goes up. Only name, type text and character set are
        // filled in; tests that depend on the column's type code set it themselves afterwards.
        column& c = *table_next_column(tbl.get());
        ++tbl->column_ct;
        std::snprintf(c.name, sizeof c.name, "%s", name);
        std::snprintf(c.type_text, sizeof c.type_text, "%s", type_text);
        c.charset_id = charset;
    }
    // Each field: its value type and bytes (VAL_NULL for an empty value).
    void set_row(const std::vector<std::pair<int, std::string>>& fields)
    {
        rec.column_ct = 0;
        for (const auto& [type, text] : fields) {
            value* v = &rec.values[rec.column_ct++];
            if (type == VAL_NULL) {
                value_set_null(v);
            } else {
                value_set_bytes(v, text.data(), static_cast<int32_t>(text.size()));
                // Set after the bytes, so the value ends with the type the test asked for whatever
                // value_set_bytes leaves there.
                v->type = type;
            }
        }
    }
    bkt_model& model() { return *opt.out->book->model; }
    bkt_sheet& sheet(const std::string& name)
    {
        for (bkt_sheet& s : model().sheets) {
            if (s.name == name) return s;
        }
        // A missing sheet fails the test without stopping it; the first sheet is returned because
        // the caller needs a reference.
        ADD_FAILURE() << "no sheet " << name;
        return model().sheets.front();
    }
    // The cell's shared string, or its own text for numbers and dates.
    std::string text(const std::string& sheet_name, int row, int column)
    {
        bkt_sheet& s = sheet(sheet_name);
        // Cells beyond what was written read as empty text, so a test can ask for a cell that
        // should not be filled.
        if (row >= static_cast<int>(s.rows.size()) || column >= static_cast<int>(s.rows[row].cells.size())) return "";
        const bkt_cell& c = s.rows[row].cells[column];
        if (c.type == CELL_EMPTY) return "";
        // A shared cell holds no text of its own: whole is its index in the book's shared string
        // table.
        return c.type == CELL_SHARED ? model().sst[c.whole].text : c.text;
    }
    // The cell must exist already, since row and column index the vectors directly.
    int type(const std::string& sheet_name, int row, int column)
    {
        return sheet(sheet_name).rows[row].cells[column].type;
    }
};

TEST(XlsxWriter, HeadingsTypedCellsAndTextAsItStands)
{
    xlsx_fixture f("cells");
    // Adds a second heading row with the column types, so the data starts at row 2.
    f.opt.is_type_row = FLAG_YES;
    f.add_column("NAME", "VARCHAR2(40)");
    f.add_column("CODE", "VARCHAR2(10)");
    f.add_column("N", "NUMBER");
    f.add_column("D", "DATE");
    f.add_column("W", "VARCHAR2(20)", CS_ORACLE + 178);  // WE8MSWIN1252
    // In this column 0xE9 is é and 0x80 is the euro sign; neither byte is valid UTF-8 here, so the
    // cell is right only if the column's own character set is used.
    f.set_row({{VAL_STRING, "한국어 \"따옴표\""}, {VAL_STRING, "007"}, {VAL_NUMBER, "-12.5"},
               {VAL_DATE, "2024/01/05"}, {VAL_STRING, "Caf\xe9 \x80"}});
    ASSERT_EQ(f.write_row(), RTN_OK);
    // Text that looks like a formula, a variable or Excel's leading-quote prefix must arrive
    // unchanged, and nulls must leave their cells empty.
    f.set_row({{VAL_STRING, "=1+2"}, {VAL_STRING, "$HOME"}, {VAL_NULL, ""}, {VAL_NULL, ""}, {VAL_STRING, "'x"}});
    ASSERT_EQ(f.write_row(), RTN_OK);

    const std::string s = "SCOTT.EMP";
    EXPECT_EQ(f.text(s, 0, 0), "NAME");
    EXPECT_EQ(f.text(s, 1, 2), "NUMBER");
    EXPECT_NE(f.sheet(s).rows[0].cells[0].xf, f.sheet(s).rows[1].cells[0].xf);  // blue and fuchsia
    EXPECT_EQ(f.text(s, 2, 0), "한국어 \"따옴표\"");
    // The leading zeros survive because the value is stored as text, not as a number.
    EXPECT_EQ(f.text(s, 2, 1), "007");
    EXPECT_EQ(f.type(s, 2, 2), CELL_DECIMAL);
    EXPECT_EQ(f.type(s, 2, 3), CELL_DATE);
    EXPECT_EQ(f.text(s, 2, 4), "Café €");
    EXPECT_EQ(f.text(s, 3, 0), "=1+2");
    EXPECT_EQ(f.text(s, 3, 1), "$HOME");
    EXPECT_EQ(f.text(s, 3, 2), "");
    EXPECT_EQ(f.text(s, 3, 4), "'x");
    // Two heading rows and two data rows.
    EXPECT_EQ(f.opt.out->row_ct, 4);
    EXPECT_TRUE(f.log.notices.empty());
}

TEST(XlsxWriter, NoTextIsMarkedAndWarnedOnce)
{
    xlsx_fixture f("notext");
    f.opt.is_header = FLAG_NO;
    f.add_column("A", "VARCHAR2(10)");
    f.add_column("B", "VARCHAR2(10)", CS_SJIS);
    f.add_column("C", "VARCHAR2(10)", CS_OTHER);
    // A control character, a Shift-JIS lead byte without its trail byte, and plain ASCII, which is
    // readable even in a set the program cannot convert.
    f.set_row({{VAL_STRING, "a\x01z"}, {VAL_STRING, "\x82"}, {VAL_STRING, "ascii"}});
    ASSERT_EQ(f.write_row(), RTN_OK);
    // Bytes of a set that cannot be read are no text, even where they look like UTF-8.
    f.set_row({{VAL_STRING, "\xe3\x81"}, {VAL_STRING, "tab\tline\r\n"}, {VAL_STRING, "\xcc\xab"}});
    ASSERT_EQ(f.write_row(), RTN_OK);
    // With the heading off, data starts at row 0. The other UTF-8 failure, in row 1, is a
    // three-byte sequence cut after two bytes.
    EXPECT_EQ(f.text("SCOTT.EMP", 0, 0), "【Not Text】");
    EXPECT_EQ(f.text("SCOTT.EMP", 0, 1), "【Not Text】");
    EXPECT_EQ(f.text("SCOTT.EMP", 1, 0), "【Not Text】");
    // Tab, carriage return and line feed are control characters that remain allowed in text.
    EXPECT_EQ(f.text("SCOTT.EMP", 1, 1), "tab\tline\r\n");
    EXPECT_EQ(f.text("SCOTT.EMP", 0, 2), "ascii");
    EXPECT_EQ(f.text("SCOTT.EMP", 1, 2), "【Not Text】");
    // Four cells were marked, but the warning comes once.
    ASSERT_EQ(f.log.notices.size(), 1u);
    EXPECT_EQ(f.log.notices[0].first, XLSX_NOTICE_WARNING);
}

TEST(XlsxWriter, LongTextCutOnACharacterBoundary)
{
    xlsx_fixture f("long");
    f.opt.is_header = FLAG_NO;
    f.add_column("L", "LONG");
    // Grows to 23334 syllables of three bytes, 70002 bytes in all.
    std::string text;
    while (text.size() < 70000) text += "한";
    f.set_row({{VAL_STRING, text}});
    ASSERT_EQ(f.write_row(), RTN_OK);
    std::string stored = f.text("SCOTT.EMP", 0, 0);
    // 65532 bytes are 21844 whole characters; one more would end at 65535.
    EXPECT_EQ(stored.size(), 65532u);
    EXPECT_EQ(stored, text.substr(0, 65532));
}

TEST(XlsxWriter, TablesMetAgainFollowOnTheirSheetAndNamesNeverShareOne)
{
    xlsx_fixture f("sheets");
    f.add_column("A", "NUMBER");
    f.set_row({{VAL_NUMBER, "1"}});
    ASSERT_EQ(f.write_row(), RTN_OK);
    // Another table with a name too long for the owner, twice with different owners.
    auto other = std::make_unique<table>(*f.tbl);
    // This owner has 27 characters, so with the dot and EMP the name would reach 31 and the table
    // name stands alone.
    std::snprintf(other->owner, sizeof other->owner, "FIRST_OWNER_OF_A_LONG_TABLE");
    std::snprintf(other->name, sizeof other->name, "EMP");
    ASSERT_EQ(f.write_row(other.get()), RTN_OK);
    auto third = std::make_unique<table>(*other);
    // One character longer, so this too falls back to EMP, which is taken by now and becomes
    // EMP~2.
    std::snprintf(third->owner, sizeof third->owner, "SECOND_OWNER_OF_A_LONG_TABLE");
    ASSERT_EQ(f.write_row(third.get()), RTN_OK);
    // SCOTT.EMP again: its rows follow the first ones, without a second heading.
    f.set_row({{VAL_NUMBER, "2"}});
    // The last table begun was the third one, so this goes through begin() again and has to find
    // the existing sheet.
    ASSERT_EQ(f.write_row(), RTN_OK);

    ASSERT_EQ(f.model().sheets.size(), 3u);
    EXPECT_EQ(f.model().sheets[0].name, "SCOTT.EMP");
    EXPECT_EQ(f.model().sheets[1].name, "EMP");
    EXPECT_EQ(f.model().sheets[2].name, "EMP~2");
    EXPECT_EQ(f.text("SCOTT.EMP", 1, 0), "1");
    EXPECT_EQ(f.text("SCOTT.EMP", 2, 0), "2");
    EXPECT_EQ(f.text("EMP~2", 0, 0), "A");
    // The count belongs to the current sheet: one heading and two rows, not the seven rows of all
    // three sheets.
    EXPECT_EQ(f.opt.out->row_ct, 3);
}

TEST(XlsxWriter, RowLimitStopsTheSheetWarnsAndSaves)
{
    xlsx_fixture f("limit");
    f.add_column("A", "NUMBER");
    f.set_row({{VAL_NUMBER, "1"}});
    ASSERT_EQ(f.write_row(), RTN_OK);
    // The sheet is full once its last row is written.
    f.opt.out->row_ct = XLSX_MAX_ROWS;
    // Setting the counter stands for writing over a million rows; the next row is then refused
    // instead of written.
    EXPECT_EQ(f.write_row(), RTN_MAXROWS);
    // Reaching the limit is not a failure of the run: the book is still saved and the result is
    // RTN_OK.
    ASSERT_EQ(xlsx_run_end(&f.opt, RTN_MAXROWS), RTN_OK);
    // The limit warning comes when the row is refused, the notice naming the saved file when the
    // run ends.
    ASSERT_EQ(f.log.notices.size(), 2u);
    EXPECT_EQ(f.log.notices[0].first, XLSX_NOTICE_WARNING);
    EXPECT_NE(f.log.notices[0].second.find("(1048576)"), std::string::npos);
    EXPECT_EQ(f.log.notices[1].first, XLSX_NOTICE_INFORMATION);
    EXPECT_NE(f.log.notices[1].second.find("Quillon.xlsx"), std::string::npos);
    EXPECT_TRUE(fs::exists(f.folder / "Quillon.xlsx"));
}

TEST(XlsxWriter, TableDefinitionBlocksFollowEachOther)
{
    xlsx_fixture f("definitions");
    // Classic dumps hold names in the export's character set.
    f.dp.dump_type = DUMP_KIND_CLASSIC;
    f.dp.env_charset = CS_UTF8;
    f.add_column("ID", "NUMBER(10)");
    f.add_column("이름", "VARCHAR2(20)");
    f.opt.out_mode = OUT_MODE_DEFINITIONS;
    ASSERT_EQ(f.begin(), RTN_OK);
    // Begun twice without rows: in this mode beginning a table writes its definition, and the
    // second block goes below the first on the same sheet.
    ASSERT_EQ(f.begin(), RTN_OK);
    const std::string s = f.model().sheets[0].name;
    EXPECT_EQ(f.text(s, 0, 0), "ユーザ名");
    EXPECT_EQ(f.text(s, 1, 0), "SCOTT");
    EXPECT_EQ(f.text(s, 1, 1), "EMP");
    EXPECT_EQ(f.text(s, 3, 1), "データ型");
    // The columns are listed from row 4, so the second one, with its Korean name, is in row 5.
    EXPECT_EQ(f.text(s, 5, 0), "이름");
    EXPECT_EQ(f.text(s, 5, 1), "VARCHAR2(20)");
    EXPECT_EQ(f.text(s, 6, 0), "ユーザ名");
    // Two blocks of six rows each, which is why the second one starts at row 6.
    EXPECT_EQ(f.opt.out->row_ct, 12);
}

// Works without the fixture, because the selected table must be set before xlsx_run_begin derives
// the path from it.
TEST(XlsxWriter, BookPathFollowsTheFileNameRule)
{
    fs::path folder = fs::temp_directory_path() / ("ql_xlsx_path_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    option opt{};
    option_setup(&opt);
    opt.out_mode = OUT_MODE_TABLE;
    // Slashes and dots in a table name must not become folders: the book has to stay directly in
    // the given folder.
    std::snprintf(opt.selected_tables[0].name, NAME_SIZE, "../EVIL/NAME");
    ASSERT_EQ(xlsx_run_begin(&opt, folder.c_str(), xlsx_notice_sink{}), RTN_OK);
    EXPECT_EQ(fs::path(opt.out->book->path).parent_path(), folder);
    // Copied while the run is open, as the path is needed again after xlsx_run_end.
    const fs::path written = opt.out->book->path;
    EXPECT_EQ(written.filename().string().find('/'), std::string::npos);
    EXPECT_EQ(written.extension(), ".xlsx");
    EXPECT_EQ(xlsx_run_end(&opt, RTN_OK), RTN_OK);
    EXPECT_TRUE(fs::exists(written));
    // A path the option string cannot carry is refused with a message.
    std::snprintf(opt.out_file, sizeof opt.out_file, "%s/a\"b.xlsx", folder.c_str());
    // With no folder given, the path comes from out_file. Its double quote would end the quoted
    // value inside the option string, so the book is not opened.
    EXPECT_EQ(xlsx_run_begin(&opt, nullptr, xlsx_notice_sink{}), RTN_OPEN);
    EXPECT_NE(std::string(opt.out->message).find("ERROR: "), std::string::npos);
    option_teardown(&opt);
    fs::remove_all(folder);
}

}  // namespace

namespace {

// One LOB value as the thumbnail code meets it, with what its cell must show.
struct lob_case {
    const char* what;
    int type;
    int charset;
    std::string bytes;
    // captured means the bytes were kept. An empty captured BLOB shows the null marker, while a
    // value neither kept nor null shows that it is no image or no text.
    bool captured, too_long, is_null;
    const char* shown;  // the cell's text; nullptr for a picture
};

// Writes each code unit high byte first, so U+D55C becomes D5 5C; surrogate pairs pass through as
// two units.
std::string utf16be(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

TEST(XlsxThumbnails, EachLobValueShowsItsPictureTextOrMarker)
{
    const bytes jpeg = sample_jpeg(1000, 500);
    const bytes png = sample_png(40, 80);
    const lob_case cases[] = {
        {"jpeg", COL_BLOB, CS_UTF8, std::string(jpeg.begin(), jpeg.end()), true, false, false, nullptr},
        {"png", COL_LONG_RAW, CS_UTF8, std::string(png.begin(), png.end()), true, false, false, nullptr},
        {"pdf", COL_BLOB, CS_UTF8, "%PDF-1.4 ...", true, false, false, "【Not Image】"},
        {"empty blob", COL_BLOB, CS_UTF8, "", true, false, false, "【NULL】"},
        {"null blob", COL_BLOB, CS_UTF8, "", false, false, true, "【NULL】"},
        {"blob of 16 MiB", COL_BLOB, CS_UTF8, "", true, true, false, "【Too Long】"},
        {"blob not kept", COL_BLOB, CS_UTF8, "", false, false, false, "【Not Image】"},
        {"clob in UTF-16", COL_CLOB, CS_UTF8, utf16be(u"한국어 \"인용\""), true, false, false, "한국어 \"인용\""},
        {"nclob", COL_NCLOB, CS_UTF8, utf16be(u"Ça"), true, false, false, "Ça"},
        {"clob of 16 MiB", COL_CLOB, CS_UTF8, "", true, true, false, "【Too Long】"},
        {"clob not kept", COL_CLOB, CS_UTF8, "", false, false, false, "【Not Text】"},
        {"clob with a control", COL_CLOB, CS_UTF8, utf16be(u"a\u0001"), true, false, false, "【Not Text】"},
    };
    for (const lob_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so the drawings are counted from none. The shared folder
        // name works because the destructor removes the folder before the next case.
        xlsx_fixture f("lobs");
        f.opt.is_header = FLAG_NO;
        f.opt.is_thumbnail = FLAG_YES;
        f.tbl->charset = CS_UTF8;  // a multi-byte database: CLOBs stored as UTF-16
        f.add_column("ID", "NUMBER");
        f.add_column("L", "LOB", c.charset);
        // The type code, not the text "LOB", decides how the value is treated.
        f.tbl->columns[1].type = c.type;
        // The record itself carries null for the LOB; its bytes travel separately through the
        // capture.
        f.set_row({{VAL_NUMBER, "1"}, {VAL_NULL, ""}});
        // Values a reader can keep go through its capture; the others are placed directly.
        const bool through_capture = c.captured && !c.too_long && !c.is_null;
        ASSERT_EQ(f.begin(), RTN_OK);
        if (through_capture) f.keep_lob(1, c.bytes);
        ASSERT_EQ(f.write_row(), RTN_OK) << f.opt.out->message;
        // The row is written first so that it exists. Without a heading row_ct is then 1, and the
        // marker is expected in row 0. The lob only points to the bytes of the case, which outlive
        // the call.
        if (!through_capture) {
            xlsx_lob lob;
            lob.bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
            lob.length = c.bytes.size();
            lob.captured = c.captured;
            lob.too_long = c.too_long;
            lob.is_null = c.is_null;
            table_plan plan;
            ASSERT_EQ(plan_table(f.dp, *f.tbl, &plan), RTN_OK);
            ASSERT_EQ(place_lob_thumbnails(&f.opt, plan, f.opt.out->row_ct, &lob, 1, true), RTN_OK) << f.opt.out->message;
        }
        EXPECT_EQ(f.sheet("SCOTT.EMP").rows[0].height, 4000);
        const auto& drawings = f.model().drawings;
        if (c.shown == nullptr) {
            ASSERT_EQ(drawings.size(), 1u);
            EXPECT_EQ(drawings[0].row, 0);
            EXPECT_EQ(drawings[0].column, 1);
            EXPECT_EQ(drawings[0].picture.kind, 202);
            EXPECT_DOUBLE_EQ(drawings[0].picture.scale_x, 0.5);
            // The column type tells the two pictures apart: only the JPEG is in a BLOB. Its 1000
            // by 500 become 110 by 55, keeping the 2:1 shape.
            if (c.type == COL_BLOB) {
                EXPECT_EQ(drawings[0].picture.width, 110);
                EXPECT_EQ(drawings[0].picture.height, 55);
            }
        } else {
            EXPECT_TRUE(drawings.empty());
            EXPECT_EQ(f.text("SCOTT.EMP", 0, 1), c.shown);
        }
    }
}

TEST(XlsxThumbnails, SingleByteClobsLongTextAndTheLobLimit)
{
    xlsx_fixture f("lob_limit");
    f.opt.is_header = FLAG_NO;
    f.opt.is_thumbnail = FLAG_YES;
    // Doubles the row height: 8000 below, against 4000 in the test above, which leaves this option
    // alone.
    f.opt.thumbnail_size = 2;
    f.tbl->charset = CS_ORACLE + 178;  // WE8MSWIN1252: CLOBs stored single-byte
    const std::string western = "Caf\xe9";
    const std::string long_text(5000, 'x');
    // Twelve LOB columns, two more than the ten that are shown.
    for (int i = 0; i < 12; ++i) {
        f.add_column(("C" + std::to_string(i)).c_str(), "CLOB", CS_ORACLE + 178);
        f.tbl->columns[i].type = COL_CLOB;
    }
    std::vector<std::pair<int, std::string>> row(12, {VAL_NULL, ""});
    f.set_row(row);
    ASSERT_EQ(f.begin(), RTN_OK);
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 12; ++i) f.keep_lob(i, i == 1 ? long_text : western);
        ASSERT_EQ(f.write_row(), RTN_OK) << f.opt.out->message;
        // The kept values belong to one row and are dropped before the next row's are taken.
        row_lobs_clear(f.out.lobs);
    }
    EXPECT_EQ(f.sheet("SCOTT.EMP").rows[0].height, 8000);
    EXPECT_EQ(f.text("SCOTT.EMP", 0, 0), "Café");
    // Of the 5000 characters the cell shows the first 4000.
    EXPECT_EQ(f.text("SCOTT.EMP", 0, 1), std::string(4000, 'x'));
    // The limit counts within a row: the tenth column of the second row is still filled, the
    // eleventh is not.
    EXPECT_EQ(f.text("SCOTT.EMP", 1, 9), "Café");
    EXPECT_EQ(f.text("SCOTT.EMP", 1, 10), "");
    // The limit is told once in the run.
    ASSERT_EQ(f.log.notices.size(), 1u);
    EXPECT_NE(f.log.notices[0].second.find("(10)"), std::string::npos);
}

}  // namespace
