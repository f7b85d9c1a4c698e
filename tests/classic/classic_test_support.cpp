/*
 * Runs classic_convert inside the test process. The setters of classic_run fill option fields,
 * run() binds the writer, converts and keeps the message, and the free functions build dumps,
 * capture the console streams and take the written text apart. Options have to be set before
 * run(), which passes the same option and catalogue to the driver. Files land in a temp_folder
 * whose destructor deletes them, so results are read back while it lives.
 */
#include "classic_test_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <cstdlib>
#include <stdexcept>
#include <sstream>

#include "classic/classic_driver.h"
#include "core/console_text.h"
#include "tools/fixture/fixture_file.h"
#include "rows/row_hooks.h"
#include "writers/csv_writer.h"
#include "writers/table_bounds.h"

#include <gtest/gtest.h>

classic_run::classic_run()
{
    option_setup(&opt);
    catalogue_setup(&cat);
}

classic_run::~classic_run()
{
    catalogue_teardown(&cat);
    option_teardown(&opt);
}

void classic_run::set_text(char* field, size_t size, const std::string& text)
{
    // Text longer than size - 1 bytes is cut, and the field still ends in a NUL; the "%s" keeps
    // percent signs in the text literal.
    std::snprintf(field, size, "%s", text.c_str());
}

void classic_run::select_table(const std::string& owner, const std::string& name)
{
    // Only the first slot is used, so a second call replaces the table chosen before.
    set_text(opt.selected_tables[0].owner, NAME_SIZE, owner);
    set_text(opt.selected_tables[0].name, NAME_SIZE, name);
    opt.selected_table_ct = 1;
    opt.out_mode = OUT_MODE_TABLE;
}

void classic_run::select_partitions(const std::string& table, const std::vector<std::string>& names)
{
    // The count is passed on first, because the loop below writes one entry for each name.
    if (option_select_partitions(&opt, static_cast<int32_t>(names.size())) != RTN_OK) {
        throw std::runtime_error("cannot select the partitions");
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        selected_partition& p = opt.selected_partitions[i];
        set_text(p.name, sizeof p.name, "+" + n);
        set_text(p.table, sizeof p.table, table);
        // Only a name made up of digits gets a number: "12" gives 12, while "P1" or an empty name
        // gives -1.
        bool numeric = !n.empty() && n.find_first_not_of("0123456789") == std::string::npos;
        p.number = numeric ? std::atoi(n.c_str()) : -1;
    }
    opt.out_mode = OUT_MODE_TABLE;
    opt.select_mode = SELECT_PARTITION;
}

void classic_run::all(const std::string& folder)
{
    opt.out_mode = OUT_MODE_ALL;
    opt.out_method = OUT_METHOD_TEXT_PER_TABLE;
    out_file(folder);
}

void classic_run::lob_column(const std::string& name, const std::string& folder)
{
    set_text(opt.lob_column_name, sizeof opt.lob_column_name, name);
    set_text(opt.lob_file_directory, sizeof opt.lob_file_directory, folder);
    opt.out_mode = OUT_MODE_LOB_FILES;
}

int classic_run::run()
{
    bind_row_writer(&opt);
    // The writers get the table bounds a program's run gives them too.
    row_sink bounds = table_bounds_sink(&opt);
    row_hooks hooks;
    hooks.sink = &bounds;
    // Hooks already in place are kept. Otherwise the local ones are installed for this call only
    // and taken out again below, since the pointer would dangle once run() returns.
    const bool bound = opt.out->hooks == nullptr;
    if (bound) opt.out->hooks = &hooks;
    int rc = classic_convert(&opt, &cat);
    if (bound) opt.out->hooks = nullptr;
    message = sjis_to_utf8(opt.out->message);
    return rc;
}

temp_folder::temp_folder()
{
    // mkdtemp, not a random name: a folder that exists already is never taken.
    std::string tmpl = (std::filesystem::temp_directory_path() / "ql_classic_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path is taken from tmpl only afterwards.
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp " + tmpl);
    path = tmpl;
}

temp_folder::~temp_folder()
{
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::filesystem::remove_all(path, ec);
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        // A final line end adds no empty line, but one in the middle does: "a\r\n\nb" gives "a",
        // "" and "b".
        at = end + 1;
    }
    return lines;
}

bool is_valid_utf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the number of bytes to follow: 0xE3 >> 4 is 14, so
        // 2. A stray continuation byte such as 0x80 matches no case and gives -1.
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last byte of the sequence is at i + more, which must lie inside the text; a
        // character cut off at the end is refused.
        if (more < 0 || i + static_cast<size_t>(more) >= text.size()) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

std::string console_to_utf8(const std::string& text)
{
    return console_is_utf8() ? text : sjis_to_utf8(text);
}

std::vector<std::string> split_fields(const std::string& line, char delimiter)
{
    // Starting with one field makes an empty line give one empty field, and a trailing delimiter
    // an empty last one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // The doubled quote is tested before the single one, which would otherwise end the quoted
        // part: "a""b",c gives a"b and c.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == delimiter && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string joined_lines(const std::string& text)
{
    std::string joined;
    for (const std::string& line : split_lines(text)) {
        joined += (joined.empty() ? "" : "|") + line;
    }
    return joined;
}

std::string build_dump(const temp_folder& folder, const std::string& description)
{
    std::string path = folder.file("test.dmp");
    std::string error;
    // A failed expectation does not stop the test, so the path is returned even when no dump could
    // be written.
    EXPECT_EQ(fixture_write_dump(path, description, &error), RTN_OK) << error;
    return path;
}

std::string convert_to_file(classic_run& r, const temp_folder& folder, const std::string& dump)
{
    r.dump_file(dump);
    r.out_file(folder.file("out.csv"));
    EXPECT_EQ(r.run(), RTN_OK) << r.message;
    return read_file(folder.file("out.csv"));
}

int convert_all(classic_run& r, const temp_folder& folder, const std::string& bytes, std::string* said)
{
    write_file(folder.file("d.dmp"), bytes);
    r.dump_file(folder.file("d.dmp"));
    r.all(folder.path.string());
    testing::internal::CaptureStderr();
    int rc = r.run();
    std::string err = console_to_utf8(testing::internal::GetCapturedStderr());
    if (said != nullptr) *said = err;
    return rc;
}

int list_dump(classic_run& r, const temp_folder& folder, const std::string& bytes, std::string* listing)
{
    write_file(folder.file("d.dmp"), bytes);
    r.dump_file(folder.file("d.dmp"));
    r.list();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = r.run();
    *listing = console_to_utf8(testing::internal::GetCapturedStdout());
    // The captured text is dropped, but it has to be fetched to end the capture and restore
    // standard error.
    testing::internal::GetCapturedStderr();
    return rc;
}
