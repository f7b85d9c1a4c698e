/*
 * Holds a constant table of character sets and finds its rows by id, name or character-set code.
 * Id look-ups go through an array built on first use, while name and code look-ups scan the rows.
 * Look-ups by an id-derived code pass through the id path, and the ASCII test builds on the code
 * look-up. Results point into the static table, so they stay valid for the life of the process and
 * nobody frees them.
 */
#include "values/charset_table.h"

#include <array>
#include <cstdint>

#include "core/codes.h"

namespace {

using L = charset_layout;

// Gives a set without a code of its own one derived from its id; qln_charset_by_code subtracts
// CS_ORACLE again to find the row.
constexpr int other(int id) { return CS_ORACLE + id; }

// Ids as Oracle writes them: WE8MSWIN1252 178, AL32UTF8 873, AL16UTF16 2000 stand beside
// their names in Data Pump documents and export logs of real dumps.
constexpr oracle_charset CHARSETS[] = {
    {1, "US7ASCII", "ASCII", other(1), L::single_byte, 1},
    {2, "WE8DEC", "DEC-MCS", other(2), L::single_byte, 1},
    {31, "WE8ISO8859P1", "ISO-8859-1", other(31), L::single_byte, 1},
    {32, "EE8ISO8859P2", "ISO-8859-2", other(32), L::single_byte, 1},
    {35, "CL8ISO8859P5", "ISO-8859-5", other(35), L::single_byte, 1},
    {36, "AR8ISO8859P6", "ISO-8859-6", other(36), L::single_byte, 1},
    {37, "EL8ISO8859P7", "ISO-8859-7", other(37), L::single_byte, 1},
    {38, "IW8ISO8859P8", "ISO-8859-8", other(38), L::single_byte, 1},
    {39, "WE8ISO8859P9", "ISO-8859-9", other(39), L::single_byte, 1},
    // Code page 874 holds TIS-620 and the few Windows additions (euro, quotes) that
    // Thai Windows clients store.
    {41, "TH8TISASCII", "CP874", other(41), L::single_byte, 1},
    {45, "VN8MSWIN1258", "CP1258", other(45), L::single_byte, 1},
    {46, "WE8ISO8859P15", "ISO-8859-15", other(46), L::single_byte, 1},
    {170, "EE8MSWIN1250", "CP1250", other(170), L::single_byte, 1},
    {171, "CL8MSWIN1251", "CP1251", other(171), L::single_byte, 1},
    {174, "EL8MSWIN1253", "CP1253", other(174), L::single_byte, 1},
    {175, "IW8MSWIN1255", "CP1255", other(175), L::single_byte, 1},
    {177, "TR8MSWIN1254", "CP1254", other(177), L::single_byte, 1},
    {178, "WE8MSWIN1252", "CP1252", other(178), L::single_byte, 1},
    {179, "BLT8MSWIN1257", "CP1257", other(179), L::single_byte, 1},
    {196, "CL8KOI8R", "KOI8-R", other(196), L::single_byte, 1},
    {560, "AR8MSWIN1256", "CP1256", other(560), L::single_byte, 1},
    {830, "JA16EUC", "EUC-JP", CS_EUC, L::euc_jp, 3},
    {832, "JA16SJIS", "CP932", CS_SJIS, L::shift_jis, 2},
    {837, "JA16EUCTILDE", "EUC-JP", CS_EUC, L::euc_jp, 3},
    {838, "JA16SJISTILDE", "CP932", CS_SJIS, L::shift_jis, 2},
    {840, "KO16KSC5601", "EUC-KR", other(840), L::euc_pair, 2},
    {846, "KO16MSWIN949", "CP949", other(846), L::uhc, 2},
    {850, "ZHS16CGB231280", "EUC-CN", other(850), L::euc_pair, 2},
    {852, "ZHS16GBK", "GBK", other(852), L::gbk, 2},
    {854, "ZHS32GB18030", "GB18030", other(854), L::gb18030, 4},
    {860, "ZHT32EUC", "EUC-TW", other(860), L::euc_tw, 4},
    {865, "ZHT16BIG5", "BIG5", other(865), L::big5, 2},
    {867, "ZHT16MSWIN950", "CP950", other(867), L::big5, 2},
    {868, "ZHT16HKSCS", "BIG5-HKSCS", other(868), L::big5, 2},
    {871, "UTF8", "UTF-8", CS_UTF8, L::utf8, 3},
    {873, "AL32UTF8", "UTF-8", CS_UTF8, L::utf8, 4},
    {2000, "AL16UTF16", "UTF-16BE", CS_UTF16, L::utf16, 2},
};

// Ids run up to 2000; the text walks look a code up for every character, so ids index
// an array rather than a search.
constexpr int MAX_ID = 2047;

// Maps an id to its row number in CHARSETS, or -1 where no set has that id. Row numbers are stored
// as int8_t, so the table must not grow past 128 rows.
const std::array<int8_t, MAX_ID + 1>& id_index()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const auto index = [] {
        std::array<int8_t, MAX_ID + 1> a{};
        a.fill(-1);
        // Nothing checks the id here: a row with an id above MAX_ID would write past the array, so
        // raise MAX_ID first. If two rows shared an id, the later would win.
        for (size_t i = 0; i < std::size(CHARSETS); ++i) a[static_cast<size_t>(CHARSETS[i].id)] = static_cast<int8_t>(i);
        return a;
    }();
    return index;
}

}  // namespace

std::span<const oracle_charset> qln_charset_table() { return CHARSETS; }

const oracle_charset* qln_charset_by_id(int id)
{
    // Must come before the cast, which would turn a negative id into a huge index.
    if (id < 0 || id > MAX_ID) return nullptr;
    int i = id_index()[static_cast<size_t>(id)];
    return i < 0 ? nullptr : &CHARSETS[i];
}

const oracle_charset* qln_charset_by_name(std::string_view name)
{
    for (const oracle_charset& cs : CHARSETS) {
        if (name == cs.name) return &cs;
    }
    return nullptr;
}

const oracle_charset* qln_charset_by_code(int code)
{
    if (code >= CS_ORACLE) {
        const oracle_charset* cs = qln_charset_by_id(code - CS_ORACLE);
        // Refuses an id-derived code for a set that has its own: CS_ORACLE + 873 finds AL32UTF8,
        // but that row carries CS_UTF8, so the answer is nullptr.
        return cs != nullptr && cs->code == code ? cs : nullptr;
    }
    if (code == CS_JIS || code == CS_OTHER || code == CS_UNKNOWN) return nullptr;
    // Row order decides among sets sharing a code: CS_UTF8 gives UTF8 (871, at most 3 bytes), not
    // AL32UTF8 (873, 4 bytes).
    for (const oracle_charset& cs : CHARSETS) {
        if (cs.code == code) return &cs;
    }
    return nullptr;
}

bool qln_charset_ascii_compatible(int code)
{
    if (code == CS_SJIS || code == CS_EUC || code == CS_UTF8) return true;
    return code >= CS_ORACLE && qln_charset_by_code(code) != nullptr;
}
