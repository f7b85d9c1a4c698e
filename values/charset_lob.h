// The character set of a character LOB's stored bytes. An NCLOB is UTF-16 (big-endian).
// Both exports write a CLOB of a database whose set is multibyte as Oracle keeps it, in
// UTF-16, not in the column's set (a Data Pump dump still names the database's set for
// it); a CLOB of a single-byte database keeps that set.
#pragma once

// The set the stored bytes of a column of that COL_ type and character set are in, in a
// dump of that DUMP_KIND_: CS_UTF16 or the column's set for CLOB and NCLOB, CS_UNKNOWN for
// every other type (its bytes are no text to convert).
int qln_lob_text_charset(int dump_kind, int type, int charset);
