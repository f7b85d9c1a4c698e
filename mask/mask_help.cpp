/*
 * Builds the help screen as one string and returns it without printing: a heading with the
 * release, the keywords, the mask types and the fixed mask characters.
 */
#include <cstdio>
#include <string>

#include "mask/mask_arguments.h"

std::string mask_help_text(const char* release)
{
    char first[128];
    std::snprintf(first, sizeof first, "Quillon Mask: Release %s\n\n", release);
    const std::string dashes = std::string(78, '-') + "\n";
    std::string t = first;
    t += "キーワード     摘要(デフォルト)        キーワード  摘要(デフォルト)\n";
    t += dashes;
    // The second keyword starts 39 places in, 15 for the first keyword and 24 for its text.
    // Full-width characters count as two places, so line up new entries by display width and not
    // by characters or bytes.
    t += "FILE           入力ダンプファイルパス  OUT_FILE       出力ダンプファイルパス\n";
    t += "LIST           テーブル定義参照(N)\n";
    t += "MASK_CHAR      SingleByteマスク文字(*) MASK_MB_CHAR   MultiByteマスク文字(● )\n";
    t += "MASK_BLOB_BYTE BLOBマスクバイト(0xff)  MASK_DATE      FILL日付(YYYYMMDD)\n";
    t += "OBJECT         マスク対象カラム名([テーブル:]カラム[@マスク型])\n";
    t += "\n";
    t += "マスク型\n";
    t += dashes;
    t += "FILL           全桁マスク文字埋め(数値は9)\n";
    t += "FIRST          先頭文字のみマスク(CHAR,VARCHARのみ)\n";
    t += "STEP           1文字おきマスク文字埋め(CHAR,VARCHARのみ)\n";
    t += "RANDOM         ランダム(BLOB,CLOBはFILLと同じ)\n";
    t += "\n";
    t += "固定のマスク文字\n";
    t += dashes;
    t += "UTF-8の2バイト文字                  ×(U+00D7)\n";
    t += "UTF-8の4バイト文字、サロゲートペア  U+1F784\n";
    t += "UTF-8の半角カナ                     ･(U+FF65)\n";
    t += "\n";
    return t;
}
