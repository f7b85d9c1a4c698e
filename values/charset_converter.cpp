#include "values/charset_converter.h"

#include <atomic>

#include "core/console_text.h"
#include "values/charset_ascii.h"
#include "values/charset_cp932.h"
#include "values/charset_east_asian.h"
#include "values/charset_encode.h"
#include "values/charset_jis.h"
#include "values/charset_single_byte.h"
#include "values/charset_table.h"
#include "values/charset_unicode.h"

namespace {

bool is_output(int code) { return code >= CS_JIS && code <= CS_UTF16; }

bool is_unicode(int code) { return code == CS_UTF8 || code == CS_UTF16; }

// Text made only of ASCII reads the same in both sets (an ESC in JIS starts a run).
bool ascii_passes(int from, int to, std::string_view in)
{
    if (from == CS_UTF16 || to == CS_UTF16 || ascii_prefix(in) != in.size()) return false;
    return from != CS_JIS || in.find('\x1B') == std::string_view::npos;
}

void decode_unicode(int code, std::string_view in, std::u16string& units, size_t* replaced)
{
    if (code == CS_UTF8) {
        utf8_to_units(in, units, replaced);
    } else {
        utf16be_to_units(in, units, replaced);
    }
}

// First step of every Japanese or Unicode route that is not Unicode to Unicode: the text
// in Shift-JIS.
void to_sjis(int from, std::string_view in, std::string& out, size_t* replaced)
{
    switch (from) {
    case CS_JIS:
        jis_to_sjis(in, out, replaced);
        break;
    case CS_EUC:
        euc_to_sjis(in, out, replaced);
        break;
    case CS_UTF8:
    case CS_UTF16: {
        std::u16string units;
        decode_unicode(from, in, units, replaced);
        units_to_cp932(units, out, replaced);
        break;
    }
    default:
        out.append(in);
        break;
    }
}

// Second step: Shift-JIS to the target.
void from_sjis(int to, std::string_view in, std::string& out, size_t* replaced)
{
    switch (to) {
    case CS_JIS:
        sjis_to_jis(in, out, replaced);
        break;
    case CS_EUC:
        sjis_to_euc(in, out, replaced);
        break;
    case CS_UTF8:
    case CS_UTF16: {
        std::u16string units;
        cp932_to_units(in, units, replaced);
        units_to_charset(to, units, out, replaced);
        break;
    }
    default:
        out.append(in);
        break;
    }
}

// A run of UTF-8 carried inside Shift-JIS text (a name code page 932 cannot hold) goes
// to the target as the characters it holds. False when the run is empty or no valid
// UTF-8: its bytes then convert as Shift-JIS like any other.
bool carried_run(int to, std::string_view run, std::string& out, size_t* replaced)
{
    if (run.empty()) return false;
    std::u16string units;
    size_t bad = 0;
    utf8_to_units(run, units, &bad);
    if (bad != 0) return false;
    if (to == CS_UTF8) {
        out.append(run);
    } else {
        units_to_charset(to, units, out, replaced);
    }
    return true;
}

size_t run_sjis_carrying(const charset_converter& cv, std::string_view in, std::string& out)
{
    size_t replaced = 0;
    size_t done = 0;  // converted up to here
    size_t plain = 0;  // where the next carried run is looked for
    while (plain < in.size()) {
        const size_t open = in.find(CARRIED_OPEN, plain);
        const size_t close = open == std::string_view::npos ? open : in.find(CARRIED_CLOSE, open + 1);
        if (close == std::string_view::npos) break;
        std::string piece;
        if (!carried_run(cv.to, in.substr(open + 1, close - open - 1), piece, &replaced)) {
            plain = open + 1;
            continue;
        }
        from_sjis(cv.to, in.substr(done, open - done), out, &replaced);
        out += piece;
        done = plain = close + 1;
    }
    from_sjis(cv.to, in.substr(done), out, &replaced);
    return replaced;
}

size_t run_japanese_unicode(const charset_converter& cv, std::string_view in, std::string& out)
{
    if (ascii_passes(cv.from, cv.to, in)) {
        out.append(in);
        return 0;
    }
    size_t replaced = 0;
    if (is_unicode(cv.from) && is_unicode(cv.to)) {
        std::u16string units;
        decode_unicode(cv.from, in, units, &replaced);
        units_to_charset(cv.to, units, out, &replaced);
    } else if (cv.from == CS_SJIS) {
        if (in.find(CARRIED_OPEN) != std::string_view::npos) return run_sjis_carrying(cv, in, out);
        from_sjis(cv.to, in, out, &replaced);
    } else if (cv.to == CS_SJIS) {
        to_sjis(cv.from, in, out, &replaced);
    } else {
        std::string sjis;
        to_sjis(cv.from, in, sjis, &replaced);
        from_sjis(cv.to, sjis, out, &replaced);
    }
    return replaced;
}

// Shift-JIS to itself: only names carried inside it change (to '?' where code page 932
// lacks their characters), so that no mark reaches a Shift-JIS file.
size_t run_sjis_resolving(const charset_converter& cv, std::string_view in, std::string& out)
{
    if (in.find(CARRIED_OPEN) == std::string_view::npos) {
        out.append(in);
        return 0;
    }
    return run_sjis_carrying(cv, in, out);
}

size_t run_single_byte(const charset_converter& cv, std::string_view in, std::string& out)
{
    return single_byte_convert(*static_cast<const single_byte_route*>(cv.table), in, out);
}

// JIS is stateful: the single-byte table gives Shift-JIS, which the arithmetic turns into
// escape-delimited runs.
size_t run_single_byte_to_jis(const charset_converter& cv, std::string_view in, std::string& out)
{
    std::string sjis;
    size_t replaced = single_byte_convert(*static_cast<const single_byte_route*>(cv.table), in, sjis);
    sjis_to_jis(sjis, out, &replaced);
    return replaced;
}

size_t run_east_asian(const charset_converter& cv, std::string_view in, std::string& out)
{
    if (ascii_passes(cv.from, cv.to, in)) {
        out.append(in);
        return 0;
    }
    // Kept between calls so that a value costs no allocation once the longest has passed.
    thread_local std::u16string units;
    units.clear();
    size_t replaced = east_asian_to_units(*static_cast<const east_asian_table*>(cv.table), in, units);
    units_to_charset(cv.to, units, out, &replaced);
    return replaced;
}

}  // namespace

namespace {

std::atomic<uint64_t> replaced_values{0};
thread_local uint64_t* held_count = nullptr;

}  // namespace

void qln_count_replaced_value()
{
    if (held_count != nullptr) {
        ++*held_count;
        return;
    }
    replaced_values.fetch_add(1, std::memory_order_relaxed);
}

void qln_hold_replaced_values(uint64_t* counter) { held_count = counter; }

void qln_add_replaced_values(uint64_t n) { replaced_values.fetch_add(n, std::memory_order_relaxed); }

uint64_t qln_replaced_values() { return replaced_values.load(std::memory_order_relaxed); }

void qln_reset_replaced_values() { replaced_values.store(0, std::memory_order_relaxed); }

size_t charset_copy(const charset_converter&, std::string_view in, std::string& out)
{
    out.append(in);
    return 0;
}

int qln_charset_converter(int from, int to, charset_converter* cv)
{
    if (cv == nullptr) return RTN_INVALID;
    *cv = charset_converter{from, to, charset_copy, nullptr};
    if (from == CS_SJIS && to == CS_SJIS) {
        cv->run = run_sjis_resolving;
        return RTN_OK;
    }
    if (from == to || !is_output(to)) return RTN_OK;
    if (is_output(from)) {
        cv->run = run_japanese_unicode;
        return RTN_OK;
    }
    const oracle_charset* cs = qln_charset_by_code(from);
    if (cs == nullptr) return RTN_OK;
    if (cs->layout == charset_layout::single_byte) {
        const single_byte_route& r = single_byte_route_for(*cs, to == CS_JIS ? CS_SJIS : to);
        cv->table = &r;
        cv->run = to == CS_JIS ? run_single_byte_to_jis : run_single_byte;
        return single_byte_route_ok(r) ? RTN_OK : RTN_UNSUPPORTED;
    }
    const east_asian_table& t = east_asian_table_for(*cs);
    cv->table = &t;
    cv->run = run_east_asian;
    return east_asian_table_ok(t) ? RTN_OK : RTN_UNSUPPORTED;
}

long qln_charset_put_utf8(const charset_converter& cv, std::string_view in, char* out, size_t* replaced)
{
    if (cv.run != run_single_byte) return -1;
    const auto& route = *static_cast<const single_byte_route*>(cv.table);
    if (!single_byte_route_to_utf8(route)) return -1;
    return static_cast<long>(single_byte_put(route, in, out, replaced));
}
