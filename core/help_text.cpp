#include "core/help_text.h"

#include <cstdio>

std::string help_text(const char* release, help_variant variant)
{
    char first[128];
    std::snprintf(first, sizeof first, "Quillon Studio: Release %s\n\n", release);
    std::string t = first;
    t += "キーワード           摘要(デフォルト)       キーワード           摘要(デフォルト)\n";
    t += std::string(101, '-') + "\n";
    t += "FILE                 ダンプファイルパス     HEADER               ヘッダ行出力(Y)\n";
    t += "OUT_FILE             出力ファイル(標準出力) OUT_CHARSET          出力文字コード(無変換) SJIS|EUC|UTF8\n";
    if (variant == HELP_VIEWER) {
        t += "OUT_FORMAT           出力フォーマット(CSV)  CSV|TSV|ORACLE|MYSQL|POSTGRESQL\n";
    } else {
        t += "OUT_FORMAT           出力フォーマット(CSV)  CSV|TSV\n";
    }
    t += "OWNER                ユーザ名               TABLE                テーブル名|*(先頭テーブル)\n";
    t += "PARTITION            パーティション名\n";
    t += "LIST                 テーブル名一覧表示(N)  DELIMITER            デリミタ(COMMA)\n";
    t += "NEWLINE_CHAR         改行コード置換文字列\n";
    t += "ALL                  全テーブル出力(N)\n";
    t += "DATE_FORMAT          DATE型書式(0:YYYY/MM/DD 1:YYYYMMDD 2:YYYY/MM/DD HH24:MI:SS 3:CustomizeFormat)\n";
    t += "LOB_COLUMN_NAME      出力対象LOBカラム名    LOB_FILE_COLUMN_NAME LOBファイル名(レコード番号)\n";
    t += "LOB_FILE_DIRECTORY   LOBディレクトリ名      LOB_FILE_EXTENSION   LOBファイル拡張子(lob)\n";
    t += "\n";
    return t;
}
