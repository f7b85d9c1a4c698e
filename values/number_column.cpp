#include "values/number_column.h"

#include <cstring>
#include <limits>

#include "values/decimal_text.h"
#include "values/number_text.h"

namespace {

// NULL for no bytes, the overflow message above 49; RTN_OK with *done false for a
// value to decode.
int check_length(int32_t n, const value_site* site, value* v, bool* done)
{
    *done = true;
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
    *done = false;
    return RTN_OK;
}

}  // namespace

int decode_number_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v)
{
    bool done = false;
    int rc = check_length(n, site, v, &done);
    if (done) return rc;
    char text[NUMBER_TEXT_SIZE];
    rc = number_to_text(bytes, n, text, sizeof text, site);
    if (rc != RTN_OK) return rc;
    value_set_number_text(v, text);
    return RTN_OK;
}

int decode_number_text_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v)
{
    if (n > 0 && n <= NUMBER_MAX_BYTES && v->text != nullptr && v->capacity > DECIMAL_TEXT_MAX) {
        const int length = number_text_put(bytes, n, v->text, site);
        if (length < 0) return length;
        v->text[length] = '\0';
        v->length = length;
        v->type = VAL_NUMBER;
        v->sign = v->text[0] == '-' ? -1 : 1;
        v->high = v->low = v->fraction = 0;
        v->real_value = std::numeric_limits<double>::quiet_NaN();
        return RTN_OK;
    }
    bool done = false;
    int rc = check_length(n, site, v, &done);
    if (done) return rc;
    // A fresh or enlarged text holds any number; a value whose text could not be made
    // goes through value_set_text, which reports it as it always has.
    const bool in_place = v->text != nullptr && v->capacity > DECIMAL_TEXT_MAX;
    char spare[DECIMAL_TEXT_MAX + 1];
    char* out = in_place ? v->text : spare;
    const int length = number_text_put(bytes, n, out, site);
    if (length < 0) return length;
    if (in_place) {
        out[length] = '\0';
        v->length = length;
    } else if (value_set_text(v, spare, length) != RTN_OK) {
        return RTN_OK;  // as decode_number_value: the value shows its failure, the row goes on
    }
    v->type = VAL_NUMBER;
    v->sign = out[0] == '-' ? -1 : 1;
    v->high = v->low = v->fraction = 0;
    v->real_value = std::numeric_limits<double>::quiet_NaN();
    return RTN_OK;
}

int value_number_fields(value* v)
{
    if (v->type != VAL_NUMBER || v->text == nullptr || v->length < 0 || v->length >= VALUE_TEXT_SIZE)
        return RTN_INVALID;
    char text[VALUE_TEXT_SIZE];
    std::memcpy(text, v->text, static_cast<size_t>(v->length));
    text[v->length] = '\0';
    return value_set_number_text(v, text);
}
