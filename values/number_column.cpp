#include "values/number_column.h"

#include "values/number_text.h"

int decode_number_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v)
{
    if (n == 0) {
        value_set_null(v);
        return RTN_OK;
    }
    if (n < 0 || n > NUMBER_MAX_BYTES) {
        value_site_message(site,
                           "ERROR: 内部処理エラー(e2c_parse_export_column() COL_NUMBER/COL_FLOAT "
                           "overflow buffer idx=%d length=%d)",
                           site ? site->offset : 0, n);
        return RTN_OVERFLOW;
    }
    char text[NUMBER_TEXT_SIZE];
    const int rc = number_to_text(bytes, n, text, sizeof text, site);
    if (rc != RTN_OK) return rc;
    value_set_number_text(v, text);
    return RTN_OK;
}
