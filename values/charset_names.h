// Oracle character-set names to the character-set codes of core/codes.h.
#pragma once

// "JA16SJIS", "JA16SJISTILDE" give CS_SJIS; "JA16EUC", "JA16EUCTILDE", "EUC" CS_EUC;
// "AL32UTF8", "UTF8" CS_UTF8; "AL16UTF16" CS_UTF16; the other sets of
// values/charset_table.h CS_ORACLE plus their id; any other name, and a null pointer,
// CS_UNKNOWN. The comparison is exact (case-sensitive).
int qln_charset_code(const char* name);
