/*
 * Sets up and runs one Data Pump conversion inside the test process. The setters write into the
 * fixed-size fields of the run's option record, and run() hands that record and the catalogue to
 * the driver, so selections have to be made before it. The free functions take apart the text a
 * run wrote, and corpus_pump_dumps turns the corpus manifest into records that a test can hold
 * against a run's results.
 */
#include "pump_test_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <cstdlib>
#include <stdexcept>
#include <sstream>

#include "core/console_text.h"
#include "datapump/datapump_driver.h"
#include "rows/row_hooks.h"
#include "writers/csv_writer.h"
#include "writers/table_bounds.h"

namespace {

// Text that does not fit is cut to size - 1 characters and still ends in a NUL, so size has to be
// the whole field's.
void set_text(char* field, size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); }

// Keeps an empty part between separators but drops one behind the last: "a;;b" gives three parts,
// "a;" one and "" none. A manifest row with empty last fields thus comes out shorter than the
// head.
std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

}  // namespace

pump_run::pump_run()
{
    option_setup(&opt);
    catalogue_setup(&cat);
}

pump_run::~pump_run()
{
    catalogue_teardown(&cat);
    option_teardown(&opt);
}

void pump_run::dump_file(const std::string& path) { set_text(opt.dump_file, sizeof opt.dump_file, path); }

void pump_run::out_file(const std::string& path) { set_text(opt.out_file, sizeof opt.out_file, path); }

void pump_run::select_table(const std::string& owner, const std::string& name)
{
    // Slot 0 is overwritten and the count set to 1, so a second call replaces the table instead of
    // adding one.
    set_text(opt.selected_tables[0].owner, NAME_SIZE, owner);
    set_text(opt.selected_tables[0].name, NAME_SIZE, name);
    opt.selected_table_ct = 1;
    opt.out_mode = OUT_MODE_TABLE;
}

void pump_run::select_partition(const std::string& table, int number)
{
    // Each call asks for one slot more and fills the last. The reference is taken only after the
    // call, because the index needs the raised count: from 0 selected, 1 is asked for and slot 0
    // filled, with the name "+3" for number 3.
    if (option_select_partitions(&opt, opt.selected_partition_ct + 1) != RTN_OK) {
        throw std::runtime_error("cannot select the partition");
    }
    selected_partition& p = opt.selected_partitions[opt.selected_partition_ct - 1];
    set_text(p.name, sizeof p.name, std::string("+").append(std::to_string(number)));
    set_text(p.table, sizeof p.table, table);
    p.number = number;
    opt.out_mode = OUT_MODE_TABLE;
    opt.select_mode = SELECT_PARTITION;
}

void pump_run::all(const std::string& folder)
{
    opt.out_mode = OUT_MODE_ALL;
    opt.out_method = OUT_METHOD_TEXT_PER_TABLE;
    out_file(folder);
}

void pump_run::lob_column(const std::string& name, const std::string& folder)
{
    set_text(opt.lob_column_name, sizeof opt.lob_column_name, name);
    set_text(opt.lob_file_directory, sizeof opt.lob_file_directory, folder);
    opt.out_mode = OUT_MODE_LOB_FILES;
}

int pump_run::run()
{
    // Bound here, the writers get the table bounds a program's run gives them too.
    row_sink bounds{};
    row_hooks hooks;
    // A test that set its own row writer or hooks keeps them, and no text writer is bound for it.
    if (opt.out->row_writer == nullptr && opt.out->hooks == nullptr) {
        bind_row_writer(&opt);
        bounds = table_bounds_sink(&opt);
        hooks.sink = &bounds;
        opt.out->hooks = &hooks;
    }
    int rc = datapump_convert(&opt, &cat);
    // The hooks are a local of this call, so the pointer must not outlive it. Hooks set by a test
    // are left in place for its next run.
    if (opt.out->hooks == &hooks) opt.out->hooks = nullptr;
    message = sjis_to_utf8(opt.out->message);
    return rc;
}

pump_temp_folder::pump_temp_folder()
{
    // mkdtemp, not a random name: a folder that exists already is never taken.
    std::string tmpl = (std::filesystem::temp_directory_path() / "ql_pump_XXXXXX").string();
    // mkdtemp writes the final name over the X's, which is why it gets the string's own buffer.
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp " + tmpl);
    path = tmpl;
}

pump_temp_folder::~pump_temp_folder()
{
    std::error_code ec;
    // The overload with an error code reports a failed removal there instead of throwing out of a
    // destructor.
    std::filesystem::remove_all(path, ec);
}

std::vector<std::string> pump_lines(const std::string& text)
{
    // A line end closes a line and opens none: "a\r\n\nb\n" gives "a", "" and "b". Quotes are not
    // looked at, so a quoted value with a line end spans two entries.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

bool pump_valid_utf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow: 0xE6 >> 4 is 14, so two. A byte
        // such as 0x93 fits no pattern and gives -1.
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last continuation byte, at i + more, has to lie inside the text. For a one-byte
        // character the limit is one higher, so the check cannot fail there.
        if (more < 0 || i + static_cast<size_t>(more) >= text.size() + (more == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) >> 6) != 2) return false;
        }
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

std::vector<corpus_pump_dump> corpus_pump_dumps(const std::string& kind)
{
    std::string dir = QL_CORPUS_DIR;
    std::ifstream in(dir + "/MANIFEST.tsv");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> head = split(line, '\t');
    // Columns are found by their head name, so their order in the manifest is free. A missing name
    // gives head.size(), an index the length checks below turn away.
    auto column = [&](const char* name) {
        for (size_t i = 0; i < head.size(); ++i) {
            if (head[i] == name) return i;
        }
        return head.size();
    };
    const size_t file = column("file"), kinds = column("kind"), logs = column("log_row_counts");
    const size_t job = column("mode_or_job"), tables = column("tables"), types = column("type_nums");
    std::vector<corpus_pump_dump> dumps;
    while (std::getline(in, line)) {
        std::vector<std::string> f = split(line, '\t');
        if (f.size() <= kinds || f[kinds] != kind) continue;
        corpus_pump_dump d{dir + "/" + f[file], f[kinds], {}, f[job], {}, {}};
        if (tables < f.size()) {
            for (const auto& t : split(f[tables], ';')) d.tables.insert(t);
        }
        if (types < f.size()) {
            for (const auto& n : split(f[types], ',')) d.type_nums.insert(std::stoi(n));
        }
        if (logs < f.size()) {
            for (const auto& pair : split(f[logs], ';')) {
                // A pair such as "SCOTT.EMP=14" is cut at its first '='; one without '=' is passed
                // over.
                size_t eq = pair.find('=');
                if (eq != std::string::npos) d.log_rows[pair.substr(0, eq)] = std::stoll(pair.substr(eq + 1));
            }
        }
        dumps.push_back(d);
    }
    return dumps;
}

size_t pump_csv_records(const std::string& text)
{
    size_t records = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // A doubled quote inside a value flips the state twice and so leaves it unchanged.
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == '\n' && !quoted) ++records;
    }
    // A last record without a line end still counts: "a\nb" has two.
    return records + (!text.empty() && text.back() != '\n' ? 1 : 0);
}
