// Reads one metadata document, which may span several blocks, into the text buffer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/console_text.h"
#include "datapump/expdp_ddl.h"

namespace {

constexpr std::string_view ROWSET_END = "</ROWSET>";

// Offset of "</ROWSET>" in text[0, copied), searching only where the block just added
// could complete it; -1 when absent.
int64_t find_rowset_end(const char* text, size_t copied, size_t added)
{
    // The search steps back eight bytes, one less than the tag's nine, so a tag cut by a block
    // border is found: "</ROW" may end one block and "SET>" begin the next. For the first block
    // the start is 0.
    size_t from = copied - added;
    from = from >= ROWSET_END.size() - 1 ? from - (ROWSET_END.size() - 1) : 0;
    std::string_view window(text + from, copied - from);
    size_t at = window.find(ROWSET_END);
    return at == std::string_view::npos ? -1 : static_cast<int64_t>(from + at);
}

int read_error(const option* opt)
{
    std::snprintf(opt->out->message, sizeof opt->out->message, "ERROR: ダンプファイル読み込みエラー (\"%s\")",
                  path_for_message(opt->dump_file).c_str());
    return RTN_READ;
}

}  // namespace

int e2c_read_expdp_ddl(const option* opt, FILE* fp, int64_t* position, const char* first_block, char* text,
                       size_t text_size)
{
    const int64_t start = *position;
    // One whole block and a terminator must fit before anything is copied.
    if (text_size < static_cast<size_t>(EXPDP_BLOCK_SIZE) + 1) return RTN_OVERFLOW;
    std::memcpy(text, first_block, EXPDP_BLOCK_SIZE);
    size_t copied = EXPDP_BLOCK_SIZE;
    int blocks = 1;
    int64_t end = find_rowset_end(text, copied, copied);
    // The first block came from the caller, so reading goes on one block after `start`, wherever
    // the file stood before.
    if (end < 0 && fseeko(fp, start + EXPDP_BLOCK_SIZE, SEEK_SET) != 0) return RTN_SEEK;
    while (end < 0) {
        // Both limits are tested before the read, with one byte kept for the terminator.
        if (blocks == EXPDP_MAX_DDL_BLOCKS || copied + EXPDP_BLOCK_SIZE + 1 > text_size) return RTN_OVERFLOW;
        size_t got = std::fread(text + copied, 1, EXPDP_BLOCK_SIZE, fp);
        // A file ending exactly at a block border closes the text without the end tag and still
        // succeeds; a partly filled block is a read error.
        if (got == 0 && std::feof(fp)) {
            text[copied] = '\0';
            *position = start + static_cast<int64_t>(copied);
            return RTN_OK;
        }
        if (got != static_cast<size_t>(EXPDP_BLOCK_SIZE)) return read_error(opt);
        copied += got;
        ++blocks;
        end = find_rowset_end(text, copied, got);
    }
    // The text is cut right after the tag: found at offset 5000, it gives 5009.
    size_t after = static_cast<size_t>(end) + ROWSET_END.size();
    text[after] = '\0';
    *position = start + static_cast<int64_t>(after);
    // Reading went on in whole blocks and is usually past the document, so the file is set back to
    // the byte after the tag.
    if (fseeko(fp, *position, SEEK_SET) != 0) return RTN_SEEK;
    return RTN_OK;
}
