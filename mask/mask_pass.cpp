/*
 * Applies the mask rules to one dump while it is copied. Opening the pass starts the copier; each
 * table then gets its rules matched to columns, and the places of values and LOB chunks arrive
 * while its rows are read. Values are masked at once in bytes held by the copier, while LOB chunks
 * wait in a queue until a later value or the table's end. `consumed` counts the dump bytes
 * accounted for and must agree with the copier's written count when a table ends.
 */
#include "mask/mask_pass.h"

#include <cstddef>
#include <cstdio>

#include "core/codes.h"
#include "datapump/table_select.h"

namespace {

// A value longer than a whole row cannot be one: a reader fault, not a reason to hold it.
constexpr uint64_t VALUE_SPAN_LIMIT = ROW_BUFFER_SIZE;

unsigned long long ull(uint64_t v) { return static_cast<unsigned long long>(v); }

// Always gives RTN_ERROR, so callers can report and return in one statement.
int internal(mask_pass* p, const char* what, uint64_t at)
{
    std::snprintf(p->opt->out->message, sizeof p->opt->out->message, "ERROR: 内部処理エラー(%s address=0x%llx table=%s)", what,
                  ull(at), p->table_name.c_str());
    return RTN_ERROR;
}

// A rule without a table name applies to every table.
bool rule_names_table(const mask_rule& r, const char* name)
{
    return r.table[0] == '\0' || expdp_name_equal_nocase(r.table, name);
}

// Gives the rule's index, -1 for a column without a rule, or -2 for a column the current table
// does not have. Between tables the list is empty, so every column is -2 then.
int ruled(const mask_pass* p, int column)
{
    if (column < 0 || static_cast<size_t>(column) >= p->column_rule.size()) return -2;
    return p->column_rule[static_cast<size_t>(column)];
}

// Masks the waiting LOB chunks that start before `offset`, in dump order. A long chunk
// goes in window-sized slices, so memory stays bounded whatever its size.
int mask_chunks_before(mask_pass* p, uint64_t offset)
{
    size_t done_chunks = 0;
    for (const mask_pass::lob_chunk& c : p->chunks) {
        // Stopping at the first later chunk relies on the chunks having been queued in ascending
        // offset order.
        if (c.span.offset >= offset) break;
        size_t slice_size = p->copier.window_size;
        for (uint64_t done = 0; done < c.span.length;) {
            size_t slice = c.span.length - done < slice_size ? static_cast<size_t>(c.span.length - done) : slice_size;
            uint8_t* bytes = nullptr;
            int rc = mask_copier_hold(&p->copier, c.span.offset + done, slice, &bytes, p->opt->out->message,
                                      sizeof p->opt->out->message);
            if (rc != RTN_OK) return rc;
            // Each slice carries its own place in the LOB: with a window of 1000, a chunk of 2500
            // bytes at LOB offset 0 goes as 1000, 1000 and 500 bytes at 0, 1000 and 2000.
            mask_lob_chunk(*p->ms, p->targets[static_cast<size_t>(c.column)], bytes, slice, c.lob_offset + done);
            done += slice;
        }
        ++done_chunks;
    }
    p->chunks.erase(p->chunks.begin(), p->chunks.begin() + static_cast<std::ptrdiff_t>(done_chunks));
    return RTN_OK;
}

}  // namespace

mask_pass::~mask_pass()
{
    // The destructor body runs before the members are destroyed, so the workers are drained while
    // the pass's buffers still exist.
    if (workers) workers->drain();
}

int mask_pass_open(mask_pass* p, option* opt, const mask_settings* ms, mask_random* rng)
{
    p->opt = opt;
    p->ms = ms;
    p->rng = rng;
    // One flag per rule for the whole dump; those still false at the end become warnings.
    p->rule_matched.assign(ms->rules.size(), false);
    return mask_copier_open(&p->copier, opt->dump_file, opt->out_file, opt->out->message, sizeof opt->out->message);
}

// The set the column's bytes are masked in, which for national and CLOB types can differ from the
// table's own.
int mask_column_charset(const table& tbl, const column& col)
{
    switch (col.type) {
    case COL_NCHAR: case COL_NVARCHAR:
        return tbl.nls_charset == CS_UTF8 ? CS_UTF8 : CS_UTF16;
    case COL_NCLOB:
        return CS_UTF16;
    case COL_CLOB:
        // A database in a multibyte set keeps CLOBs in UTF-16; the reader names only the
        // Japanese and Unicode sets, and any other set's CLOB is filled byte by byte.
        return tbl.charset == CS_SJIS || tbl.charset == CS_EUC || tbl.charset == CS_UTF8 || tbl.charset == CS_UTF16
                   ? CS_UTF16
                   : tbl.charset;
    default:
        return tbl.charset;
    }
}

int mask_pass_table_begin(mask_pass* p, const table& tbl, bool master)
{
    p->table_name = tbl.name;
    p->masked_to = 0;
    size_t n = tbl.column_ct > 0 ? static_cast<size_t>(tbl.column_ct) : 0;
    p->column_rule.assign(n, -1);
    p->targets.assign(n, mask_target{});
    for (size_t c = 0; c < n; ++c) p->targets[c] = {tbl.columns[c].type, mask_column_charset(tbl, tbl.columns[c])};
    // The master table is the import's own control data: masking it would break the import.
    if (master) return RTN_OK;
    const std::vector<mask_rule>& rules = p->ms->rules;
    for (size_t r = 0; r < rules.size(); ++r) {
        if (!rule_names_table(rules[r], tbl.name)) continue;
        for (size_t c = 0; c < n; ++c) {
            if (!expdp_name_equal_nocase(rules[r].column, tbl.columns[c].name)) continue;
            // Rules are taken in order, so when two name the same column the later one wins,
            // though both count as matched.
            p->column_rule[c] = static_cast<int>(r);
            p->rule_matched[r] = true;
            break;
        }
    }
    // Checked after all rules are placed and before any row is read, so one unsupported type
    // refuses the table early.
    for (size_t c = 0; c < n; ++c) {
        char reason[MESSAGE_SIZE];
        if (p->column_rule[c] < 0 || mask_check_type(tbl.columns[c], reason, sizeof reason) == RTN_OK) continue;
        std::snprintf(p->opt->out->message, sizeof p->opt->out->message,
                      "ERROR: マスク対象カラム(%s.%s)はサポート対象外のデータ型(%s)です。", tbl.name,
                      tbl.columns[c].name, tbl.columns[c].type_text);
        return RTN_UNSUPPORTED;
    }
    return RTN_OK;
}

// A table that could not be parsed may pass only if no rule concerns it. A rule with a table name
// is compared by that name alone; one without is looked for among the columns the parser did get.
int mask_pass_table_refused(mask_pass* p, const table& tbl, int rc, const char* reason)
{
    p->column_rule.clear();
    p->targets.clear();
    p->table_name = tbl.name;
    bool named = false;
    for (const mask_rule& r : p->ms->rules) {
        if (r.table[0] != '\0') {
            named = named || expdp_name_equal_nocase(r.table, tbl.name);
            continue;
        }
        for (int c = 0; c < tbl.column_ct && !named; ++c) named = expdp_name_equal_nocase(r.column, tbl.columns[c].name);
    }
    if (!named) return RTN_OK;
    std::snprintf(p->opt->out->message, sizeof p->opt->out->message, "ERROR: マスク対象テーブル(%s)をマスクできません。(rc=%d %s)",
                  tbl.name, rc, reason != nullptr ? reason : "");
    return rc < 0 ? rc : RTN_ERROR;
}

int mask_pass_value(mask_pass* p, int column, const mask_span* pieces, size_t count)
{
    int r = ruled(p, column);
    if (r == -2) return internal(p, "mask_pass_value() column", pieces != nullptr && count > 0 ? pieces[0].offset : 0);
    // Nothing to do without a rule, for a value without pieces, or for one that starts before
    // `masked_to`.
    if (r < 0 || count == 0 || pieces[0].offset < p->masked_to) return RTN_OK;
    uint64_t first = pieces[0].offset;
    uint64_t end = first;
    for (size_t i = 0; i < count; ++i) {
        // Pieces must ascend without overlapping, though gaps are allowed. Pieces of 10 bytes at
        // 100 and 5 bytes at 115 give an end of 120, so 20 bytes are held from 100, the gap
        // included.
        if (pieces[i].offset < end || pieces[i].offset - first + pieces[i].length > VALUE_SPAN_LIMIT) {
            return internal(p, "mask_pass_value() pieces", pieces[i].offset);
        }
        end = pieces[i].offset + pieces[i].length;
    }
    // Chunks in front of this value go first, which keeps the copier's holds in dump order.
    int rc = mask_chunks_before(p, first);
    if (rc != RTN_OK) return rc;
    uint8_t* base = nullptr;
    rc = mask_copier_hold(&p->copier, first, static_cast<size_t>(end - first), &base, p->opt->out->message,
                              sizeof p->opt->out->message);
    if (rc != RTN_OK) return rc;
    p->pieces.resize(count);
    // Dump offsets become pointers into the held bytes: in a span from 100, the piece at 115 is at
    // base + 15.
    for (size_t i = 0; i < count; ++i) p->pieces[i] = {base + (pieces[i].offset - first), pieces[i].length};
    mask_value_pieces(*p->ms, p->ms->rules[static_cast<size_t>(r)], p->targets[static_cast<size_t>(column)],
                      p->pieces.data(), count, &p->scratch, p->rng);
    return RTN_OK;
}

int mask_pass_lob_chunk(mask_pass* p, int column, mask_span chunk, uint64_t lob_offset)
{
    int r = ruled(p, column);
    if (r == -2) return internal(p, "mask_pass_lob_chunk() column", chunk.offset);
    // Only queued here; the masking is done by mask_chunks_before(). Empty chunks, and those that
    // start before `masked_to`, are dropped.
    if (r >= 0 && chunk.length > 0 && chunk.offset >= p->masked_to) p->chunks.push_back({column, chunk, lob_offset});
    return RTN_OK;
}

int mask_pass_consumed(mask_pass* p, uint64_t offset, uint64_t n)
{
    // Each range has to start where the last one ended, so the count cannot skip or repeat bytes.
    if (offset != p->consumed) return internal(p, "mask_pass_consumed() gap", offset);
    p->consumed += n;
    return RTN_OK;
}

int mask_pass_table_end(mask_pass* p, uint64_t offset)
{
    // The highest offset takes in every chunk still waiting. This has to come before the write,
    // which sends the table's bytes out.
    int rc = mask_chunks_before(p, UINT64_MAX);
    if (rc != RTN_OK) return rc;
    rc = mask_copier_write_to(&p->copier, offset, p->opt->out->message, sizeof p->opt->out->message);
    if (rc != RTN_OK) return rc;
    if (p->consumed != offset || p->copier.written != offset) {
        std::snprintf(p->opt->out->message, sizeof p->opt->out->message,
                      "ERROR: 内部処理エラー(書込みアドレス不一致 address=0x%llx table=%s)", ull(p->consumed),
                      p->table_name.c_str());
        return RTN_ERROR;
    }
    // A value or chunk reported before the next table begins now fails the column check instead of
    // meeting old rules.
    p->column_rule.clear();
    return RTN_OK;
}

int mask_pass_finish(mask_pass* p, std::string* warnings)
{
    int rc = mask_copier_finish(&p->copier, p->opt->out->message, sizeof p->opt->out->message);
    if (rc != RTN_OK) return rc;
    const std::vector<mask_rule>& rules = p->ms->rules;
    for (size_t r = 0; r < rules.size(); ++r) {
        // A rule that matched nothing is a warning and not a failure, and it is given only once
        // the copy has been finished.
        if (p->rule_matched[r]) continue;
        char line[MESSAGE_SIZE];
        const char* sep = rules[r].table[0] != '\0' ? ":" : "";
        std::snprintf(line, sizeof line, "WARNING: マスクルール(%s%s%s)に一致するカラムがありませんでした。\n",
                      rules[r].table, sep, rules[r].column);
        warnings->append(line);
    }
    return RTN_OK;
}
