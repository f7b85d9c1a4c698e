/*
 * Resets a settings record in place, whatever it held before: rules already stored are dropped,
 * and the fill date comes from the clock at the moment of the call.
 */
#include "mask/mask_settings.h"

#include <ctime>

void mask_settings_init(mask_settings* ms)
{
    ms->mask_char = '*';
    // "●" (U+25CF) in each encoding
    ms->mask_mb_sjis[0] = 0x81;
    ms->mask_mb_sjis[1] = 0x9C;
    ms->mask_mb_euc[0] = 0xA1;
    ms->mask_mb_euc[1] = 0xFC;
    ms->mask_mb_utf8[0] = 0xE2;
    ms->mask_mb_utf8[1] = 0x97;
    ms->mask_mb_utf8[2] = 0x8F;
    ms->mask_mb_utf16[0] = 0x25;
    ms->mask_mb_utf16[1] = 0xCF;
    // "･" (U+FF65), so that half-width katakana stay half-width
    ms->mask_kana_utf8[0] = 0xEF;
    ms->mask_kana_utf8[1] = 0xBD;
    ms->mask_kana_utf8[2] = 0xA5;
    ms->mask_blob_byte = 0xFF;

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    ms->fill_year = local.tm_year + 1900;
    ms->fill_month = local.tm_mon + 1;
    ms->fill_day = local.tm_mday;
    ms->rules.clear();
    ms->row_walk = true;
}
