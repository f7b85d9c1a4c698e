// The window's English forms. A row's Japanese side is the text exactly as the viewer's
// sources write it, %1 and all, so a lookup is a plain match; add a row with every new
// Japanese text of the window (the viewer's tests look for texts without one).
#include "viewer/viewer_text.h"

#include <string>
#include <string_view>

#include "core/console_text.h"
#include "core/message_catalogue.h"

namespace {

// ui_text looks up one line at a time, so a text with line breaks needs a row for each of its
// lines. The Japanese side must agree in every character, tabs and & marks included. The English
// side keeps %1 wherever the Japanese has it, because the lookup returns the placeholder unfilled,
// and it carries its own & to mark the menu access key.
const english_row rows[] = {
    // Main window: controls, painted labels, lists, menu.
    {"キャンセル", "Cancel", false},
    {"表示テーブル", "Tables", false},
    {"最初のテーブル", "First table", false},
    {"テーブルを選択", "Choose a table", false},
    {"全テーブル100件", "All, 100 rows each", false},
    {"出力ファイル形式", "Output format", false},
    {"CLOB/BLOBサムネイル出力", "CLOB/BLOB thumbnails", false},
    {"カラム名行出力", "Column-name row", false},
    {"カラムデータ型行出力", "Data-type row", false},
    {"Excel起動", "Open file", false},
    {"全テーブル制限解除", "All rows of all tables", false},
    {"サムネイル画像サイズ", "Thumbnail size", false},
    {"出力件数制限", "Row limit", false},
    {"DATE型", "DATE format", false},
    {"ダンプファイル(～.dmp)をドラッグアンドドロップしてください。", "Drag and drop a dump file (.dmp) here.", false},
    {"小", "Small", false},
    {"中", "Medium", false},
    {"大", "Large", false},
    {"1万件", "10,000", false},
    {"10万件", "100,000", false},
    {"100万件", "1,000,000", false},
    {"無制限(CSV)", "No limit (CSV)", false},
    {"ファイル", "&File", false},
    {"終了(&X)", "E&xit", false},
    {"テーブル定義表示(&V)", "&View table definitions", false},
    {"ヘルプ(&H)", "&Help", false},
    {"バージョン情報(&A)\t\tCtrl+A", "&About\t\tCtrl+A", false},
    {"Oracleダンプファイルビューア", "Oracle dump file viewer", false},

    // Selection dialog.
    {"Quillon Studio テーブル選択", "Quillon Studio - choose a table", false},
    {"スキーマ", "Schema", false},
    {"テーブル", "Table", false},
    {"件数", "Rows", false},
    {"ｷｬﾝｾﾙ", "Cancel", false},

    // Window framework.
    {"ERROR: qln_create_window() リソースアイコン番号が不正です。",
     "ERROR: qln_create_window() invalid icon resource number.", false},
    {"ERROR: qln_create_window() ウィンドウサイズが不正です。", "ERROR: qln_create_window() invalid window size.",
     false},
    {"ERROR: qln_create_window() hInst変数が不正です。", "ERROR: qln_create_window() invalid hInst.", false},
    {"ERROR: qln_create_window() フォントサイズが不正です。", "ERROR: qln_create_window() invalid font size.", false},
    {"ERROR: qln_create_window() RegisterClassEx関数エラー", "ERROR: qln_create_window() RegisterClassEx failed",
     false},
    {"ERROR: qln_create_window() CreateWindowEx関数エラー", "ERROR: qln_create_window() CreateWindowEx failed",
     false},
    {"ERROR: qln_create_window() LoadAccelerator関数エラー", "ERROR: qln_create_window() LoadAccelerator failed",
     false},
    {"ERROR: ツリービュー階層レベル設定エラー", "ERROR: invalid tree view level", false},

    // Runs and their boxes.
    {"ERROR: メモリ不足です。処理を中断します。", "ERROR: out of memory; the run stops.", false},
    {"ERROR: ダンプファイルオープンエラー (\"%1\")", "ERROR: cannot open the dump file (\"%1\")", false},
    {"ERROR: 圧縮ダンプファイルはサポートしていません。(%1)", "ERROR: compressed dump files are not supported. (%1)",
     false},
    {"ERROR: 処理対象のファイルではありません。(%1)", "ERROR: not an Oracle export dump file. (%1)", false},
    {"ERROR: 出力フォルダに書き込めません。(%1)", "ERROR: cannot write to the output folder. (%1)", false},
    {"ERROR: CSVファイルオープンエラー (\"%1\")", "ERROR: cannot open the CSV file (\"%1\")", false},
    {"ERROR: 内部処理エラー(rc=%1)", "ERROR: internal error (rc=%1)", false},
    {"ERROR: 設定ファイル(%1)を書き込めません。", "ERROR: cannot write the settings file (%1).", false},
    {"WARNING: 最大出力件数(%1)に達しました。", "WARNING: the row limit (%1) was reached.", false},
    {"WARNING: テーブル定義表示は、出力形式がExcelの場合のみ使用できます。",
     "WARNING: table definitions are written only when the output format is Excel.", false},
    {"CSVファイル(%1)を出力しました。", "Wrote the CSV file (%1).", false},
    {"処理を中止しました。", "The run was stopped.", false},
    {"処理を中止しました。出力途中のファイル(%1)を削除しました。",
     "The run was stopped. The unfinished file (%1) was removed.", false},
    {"処理を中止しました。Excelブック(%1)は保存していません。",
     "The run was stopped. The workbook (%1) was not saved.", false},
    {"ERROR: Excelブックオープンエラー (\"%1\")", "ERROR: cannot open the Excel workbook (\"%1\")", false},
    {"WARNING: Excelの最大出力行数(%1)に達しました。", "WARNING: the Excel row limit (%1) was reached.", false},
    {"Excelブック(%1)を出力しました。", "Wrote the Excel workbook (%1).", false},
    {"処理中です。処理を中止して終了しますか？", "A run is in progress. Stop it and quit?", false},
};

// The one place where the window's language is decided. ui_text and run_message both ask here on
// each call, so fixed texts and run messages follow the same rule.
bool japanese_wanted() { return console_is_japanese(); }

}  // namespace

// Takes UTF-8 text that ends in a zero byte and must not be null. In Japanese it is returned as it
// stands; otherwise each line is replaced by its English form, and a line without a row stays
// Japanese rather than disappearing.
QString ui_text(const char* japanese)
{
    if (japanese_wanted()) return QString::fromUtf8(japanese);
    std::string_view text(japanese);
    std::string out;
    // The test is <= so that the empty piece after a final line break gets its turn: for "A\n" the
    // second round starts at i = 2, the length of the text, finds no further break and ends the
    // loop.
    for (size_t i = 0; i <= text.size();) {
        size_t end = text.find('\n', i);
        // Without a further break the piece runs to the end of the text. The view excludes the
        // break itself, which no row contains.
        std::string_view line = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        std::string english;
        if (english_line_in(rows, sizeof rows / sizeof rows[0], line, false, &english)) {
            out += english;
        } else {
            out.append(line);
        }
        // Leaving before the break is added means that the result has as many line breaks as the
        // source: "A\nB" puts back one, not two.
        if (end == std::string_view::npos) break;
        out.push_back('\n');
        i = end + 1;
    }
    return QString::fromStdString(out);
}

// Serves messages held in Shift-JIS, which are translated by english_text and not by the rows
// above. Translation comes before conversion: english_text is given the original bytes, and its
// result goes through sjis_to_utf8 just as the Japanese text does, so it has to be Shift-JIS or
// plain ASCII.
QString run_message(const char* sjis)
{
    return QString::fromStdString(sjis_to_utf8(japanese_wanted() ? std::string(sjis) : english_text(sjis)));
}

// Hands out the table itself, not a copy; it stays valid for the whole program. `count` is written
// without a test and must not be null.
const english_row* viewer_english_rows(size_t* count)
{
    *count = sizeof rows / sizeof rows[0];
    return rows;
}
