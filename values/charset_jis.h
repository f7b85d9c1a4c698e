// EUC-JP and JIS (ISO-2022-JP) to and from Shift-JIS by the arithmetic between JIS
// X 0208 codes and Shift-JIS, without tables. Malformed input never takes a following
// ASCII byte with it: an incomplete or impossible character becomes '?' and the next
// byte is read on its own. Each '?' so made adds 1 to *replaced (when given).
#pragma once

#include <string>
#include <string_view>

// EUC-JP to Shift-JIS, appended to out. 0x8E with a half-width katakana byte gives that
// byte; two bytes 0xA1-0xFE give the Shift-JIS form of their JIS X 0208 code; a JIS X
// 0212 character (0x8F and two bytes) and any other byte from 0x80 up give '?'.
void euc_to_sjis(std::string_view in, std::string& out, size_t* replaced = nullptr);

// Shift-JIS to EUC-JP, appended to out. Double-byte characters whose JIS row lies
// beyond 94 (lead bytes 0xF0-0xFC: user-defined and IBM extension rows) have no EUC-JP
// form and give '?', as do bytes 0x80 and 0xFD-0xFF.
void sjis_to_euc(std::string_view in, std::string& out, size_t* replaced = nullptr);

// Shift-JIS to JIS, appended to out: runs of double-byte characters between ESC $ B
// and ESC ( B; single bytes (half-width katakana included) are copied.
void sjis_to_jis(std::string_view in, std::string& out, size_t* replaced = nullptr);

// JIS to Shift-JIS, appended to out. ESC $ B (or ESC $ @) starts a run of two-byte
// codes, ESC ( B (or ESC ( J) ends it; other bytes are copied.
void jis_to_sjis(std::string_view in, std::string& out, size_t* replaced = nullptr);
