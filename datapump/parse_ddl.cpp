// Turns one metadata document into the table record.
#include <cstdio>
#include <cstring>

#include "datapump/expdp_ddl.h"
#include "datapump/name_charset.h"
#include "datapump/xml_scanner.h"

namespace {

// The character set is carried over the clearing because the names of the new document are still
// to be converted from it.
void reset_table(table* tbl)
{
    int32_t charset = tbl->charset;
    table_clear(tbl);
    tbl->charset = charset;
    tbl->is_partitioned = false;
    tbl->is_subpartitioned = false;
}

// On overflow the name keeps its old bytes and the message names the kind of name that failed.
int convert_name(table* tbl, char* name, const char* overflow_message)
{
    if (expdp_name_to_sjis(tbl->charset, name, NAME_SIZE) == RTN_OK) return RTN_OK;
    std::snprintf(tbl->message, sizeof tbl->message, "%s", overflow_message);
    return RTN_OVERFLOW;
}

// Names are kept in Shift-JIS, the character set every reader and writer shows them in.
int convert_names(table* tbl)
{
    const char* name_overflow = "ERROR: 内部処理エラー(e2c_dump_value() XMLSEC_NAME overflow)";
    int rc = convert_name(tbl, tbl->owner, "ERROR: 内部処理エラー(e2c_dump_value() OWNER_NAME overflow)");
    if (rc == RTN_OK) rc = convert_name(tbl, tbl->name, name_overflow);
    // The first failure ends the loop, so the columns after it stay unconverted.
    for (int i = 0; rc == RTN_OK && i < tbl->column_ct; ++i) {
        rc = convert_name(tbl, tbl->columns[i].name, name_overflow);
    }
    return rc;
}

}  // namespace

bool expdp_is_metadata_block(const char* block, size_t length)
{
    static constexpr char SIGNATURE[] = "<?xml version=\"";
    constexpr size_t n = sizeof SIGNATURE - 1;
    // The signature is looked for from the third byte on. It has 15 characters, so a block needs
    // at least 17 bytes, and the length test comes first to keep memcmp inside the block.
    return length >= 2 + n && std::memcmp(block + 2, SIGNATURE, n) == 0;
}

int e2c_parse_expdp_ddl(const option* opt, const char* text, size_t length, table* tbl)
{
    reset_table(tbl);
    // The table has already been reset here, so even RTN_NOTFOUND leaves it without its former
    // contents.
    if (text == nullptr || length <= static_cast<size_t>(EXPDP_DOCUMENT_START)) return RTN_NOTFOUND;
    const void* lt = std::memchr(text + EXPDP_DOCUMENT_START, '<', length - EXPDP_DOCUMENT_START);
    if (lt == nullptr) return RTN_NOTFOUND;
    // The scanner takes no length and runs to the terminator: `text` must end in NUL, as
    // e2c_read_expdp_ddl leaves it.
    int rc = xml_scan(tbl, EXPDP_CONTEXT, static_cast<const char*>(lt), expdp_lookup_element, e2c_dump_value);
    if (rc != RTN_OK) {
        // Messages about the table name it in Shift-JIS like any other.
        expdp_name_to_sjis(tbl->charset, tbl->owner, NAME_SIZE);
        expdp_name_to_sjis(tbl->charset, tbl->name, NAME_SIZE);
        // A message that is already set tells more than the bare result code and is kept.
        if (tbl->message[0] == '\0') {
            std::snprintf(tbl->message, sizeof tbl->message, "ERROR: 内部処理エラー(e2c_parse_expdp_ddl() XML rc=%d)",
                          rc);
        }
        return rc;
    }
    rc = convert_names(tbl);
    if (rc != RTN_OK) return rc;
    return expdp_build_type_texts(opt, tbl);
}
