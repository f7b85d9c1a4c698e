/*
 * Assembles the help screen and the version line as strings and leaves printing to the caller.
 * Value lists for some keywords come from the keyword parser, while the remaining rows are fixed
 * text that must be edited by hand when a keyword changes.
 */
#include "core/help_text.h"

#include <cstdio>

#include "core/keyword_parser.h"

// The variant is left unnamed because it does not affect the text.
std::string help_text(const char* release, help_variant)
{
    // The fixed words and two newlines take 26 bytes, so a release of up to 101 bytes fits; a
    // longer one is cut and loses the blank line.
    char first[128];
    std::snprintf(first, sizeof first, "Quillon Studio: Release %s\n\n", release);
    std::string t = first;
    // Rows are padded by hand to 21 columns for a keyword and 23 for its summary, counting a
    // full-width character as two.
    t += "キーワード           摘要(デフォルト)       キーワード           摘要(デフォルト)\n";
    t += std::string(101, '-') + "\n";
    t += "FILE                 ダンプファイルパス     HEADER               ヘッダ行出力(Y)\n";
    t += std::string("OUT_FILE             出力ファイル(標準出力) OUT_CHARSET          出力文字コード(無変換) ") +
         keyword_values("OUT_CHARSET") + "\n";
    t += std::string("OUT_FORMAT           出力フォーマット(CSV)  ") + keyword_values("OUT_FORMAT") + "\n";
    t += "OWNER                ユーザ名               TABLE                テーブル名|*(先頭テーブル)\n";
    t += "PARTITION            パーティション名\n";
    t += "LIST                 テーブル名一覧表示(N)  DELIMITER            デリミタ(COMMA)\n";
    t += "NEWLINE_CHAR         改行コード置換文字列\n";
    t += "ALL                  全テーブル出力(N)      TYPE_ROW             データ型行出力(N)\n";
    t += std::string("THUMBNAIL            LOB画像サムネイル(N)   ") + keyword_values("THUMBNAIL") + "\n";
    t += "DDL                  テーブル定義出力(N)    LOB                  LOB値出力(N)           INLINE\n";
    // These format numbers are written out here, not taken from keyword_values.
    t += "DATE_FORMAT          DATE型書式(0:YYYY/MM/DD 1:YYYYMMDD 2:YYYY/MM/DD HH24:MI:SS 3:CustomizeFormat)\n";
    t += "LOB_COLUMN_NAME      出力対象LOBカラム名    LOB_FILE_COLUMN_NAME LOBファイル名(レコード番号)\n";
    t += "LOB_FILE_DIRECTORY   LOBディレクトリ名      LOB_FILE_EXTENSION   LOBファイル拡張子(lob)\n";
    t += "BOM                  UTF-8のBOM出力(N)      HELP                 ヘルプ表示\n";
    t += "THREADS              スレッド数(コア数,最大8)\n";
    t += "DEBUG                デバッグ出力(N)        DEBUG_ROW            デバッグ行(開始-終了)\n";
    t += "DEBUG_TABLE          (無視)                 DEBUG_TEST           (無視)\n";
    t += "--help, -h           ヘルプ表示             --version            バージョン表示\n";
    t += "\n";
    return t;
}

std::string version_line(const char* program, const char* release)
{
    // Joined as strings, so unlike the help heading it has no length limit.
    return std::string(program) + " (Quillon Studio) " + release + "\n";
}
