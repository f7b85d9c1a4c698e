// The message catalogue: the English form of every Japanese console text.
//
// Adding a message: write it in Japanese where it is raised, as always, and add one row
// here with the same Japanese format and its English form. The English form carries the
// same conversions in the same order (any %d or %s is copied as the text it matched);
// write %m where the argument is itself a text of this catalogue, so that it is put into
// English too (rows marked as fragments exist only for that). A text of several lines
// gets one row per line; leading and trailing line feeds do not count. A message put
// together from pieces (std::string + ...) gets a row for the text it makes, with a
// conversion where each variable piece goes. More specific rows go before the general
// ones that would also match. The test "MessageCatalogue" fails for
// any Japanese text in the console programs' sources that has no English form here.
#include "core/message_catalogue.h"

#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Each row is the Japanese format, its English form, and a flag that is true for fragments. Rows
// are tried from top to bottom and a conversion matches any text, so order decides the result: the
// row with a table name and a column name stands before the one with a table name alone, whose
// last %s would otherwise swallow the column part in Japanese. A new row needs no other change,
// because the row count and the lookup index are both derived from this array.
const english_row rows[] = {
    // Excel output.
    {"ERROR: Excelブックオープンエラー (\"%s\")", "ERROR: cannot open the Excel workbook (\"%s\")", false},
    {"ERROR: Excelブック作成エラー。(rc=%d %s)", "ERROR: cannot build the Excel workbook. (rc=%d %m)", false},
    {"ERROR: Excelブック保存エラー。(rc=%d %s)", "ERROR: cannot save the Excel workbook. (rc=%d %m)", false},
    {"ERROR: Excelブックシート更新エラー。(rc=%d sheet=%s.%s)",
     "ERROR: cannot reopen the workbook's sheet. (rc=%d sheet=%s.%s)",
     false},
    {"Excelで表示できない文字列が存在しています。", "Some values are no text Excel can show; their cells say Not Text.",
     false},
    {"WARNING: Excelの最大出力行数(%d)に達しました。", "WARNING: the Excel row limit (%d) was reached.", false},
    {"WARNING: 最大出力件数(%lld)に達しました。", "WARNING: the row limit (%lld) was reached.", false},
    {"Excelブック(%s)を出力しました。", "Wrote the Excel workbook (%s).", false},
    {"WARNING: Data Pumpダンプのサムネイルは未対応です。LOBは位置の表示になります。",
     "WARNING: thumbnails of Data Pump dumps are not supported yet; LOB cells show their positions.", false},
    {"Excel最大行数を超えました。", "The Excel row limit was passed.", false},
    {"レコード内のLOBデータ数がサムネイル制限数(%d)を超えました。",
     "A row holds more LOB values than thumbnails are made for (%d).", false},
    {"これ以降のLOBデータは無視します。", "The LOB values after them are left out.", false},
    {"QLN-04000: 内部処理エラー(\"Excelブックがオープンされていません。\")。",
     "QLN-04000: internal error (\"no Excel workbook is open.\").", false},
    {"QLN-04000: 内部処理エラー(\"%s\")。", "QLN-04000: internal error (\"%m\").", false},
    {"THUMBNAIL            LOB画像サムネイル(N)   %s", "THUMBNAIL            LOB thumbnails (N)     %s", false},
    // The markers the workbook's cells show.
    {"【Not Text】", "[Not Text]", true},
    {"【NULL】", "[NULL]", true},
    {"【Too Long】", "[Too Long]", true},
    {"【Not Image】", "[Not Image]", true},

    // Keyword parser.
    {"ERROR: 引数(%s)が不正です。", "ERROR: invalid argument (%s).", false},
    {"ERROR: 引数FILEが指定されていません。", "ERROR: the argument FILE is missing.", false},
    {"ERROR: 引数PARTITIONの値(%s)のパーティション数が制限(%d)を超えています。",
     "ERROR: the value of PARTITION (%s) names more partitions than the limit (%d).", false},
    {"ERROR: 引数が長すぎます。(%d)", "ERROR: the arguments are too long. (%d)", false},
    {"ERROR: 引数のキー項目名の次がイコールではありません。(%s)",
     "ERROR: a keyword is not followed by an equals sign. (%s)", false},
    {"ERROR: 引数%sの値(%s)の長さが制限(%d)を超えています。",
     "ERROR: the value of %s (%s) is longer than the limit (%d).", false},
    {"ERROR: 引数%sの値(%s)が不正です。指定できる値: %s", "ERROR: %s does not take the value (%s); it takes %s.",
     false},
    {"ERROR: 引数(%s)の値が指定されていません。", "ERROR: the argument (%s) has no value.", false},

    // Dump identification and the readers.
    {"ERROR: ダンプファイルオープンエラー (\"%s\")", "ERROR: cannot open the dump file (\"%s\")", false},
    {"ERROR: ダンプファイル読み込みエラー (\"%s\")", "ERROR: cannot read the dump file (\"%s\")", false},
    {"ERROR: ダンプファイル読み込みエラー (\"%s\") 終了レコードの前(%lldバイト目)でファイルが終わっています。",
     "ERROR: cannot read the dump file (\"%s\"): it ends at byte %lld, before its closing records.", false},
    {"ERROR: ダンプファイル読み込みエラー (\"%s\") ジョブのマスターテーブル(%lldバイト目)がありません。",
     "ERROR: cannot read the dump file (\"%s\"): the job's master table (at byte %lld) is missing.", false},
    {"ERROR: 行データが途中で終わっています。(address=[%llx])", "ERROR: the rows end early. (address=[%llx])", false},
    {"ERROR: 行データを最後まで読めなかったテーブルがあります。(%d) テーブル名: %s",
     "ERROR: the rows of some tables could not be read to the end. (%d) tables: %s", false},
    {"ERROR: ダンプファイル読込エラー (\"%s\")", "ERROR: cannot read the dump file (\"%s\")", false},
    {"ERROR: ダンプファイルヘッダ書式エラー", "ERROR: the dump file's header is malformed", false},
    {"ERROR: ダンプファイルDDL解析エラー (\"%s\")", "ERROR: cannot parse a statement of the dump file (\"%s\")",
     false},
    {"ERROR: 処理対象のファイルではありません。(%s)", "ERROR: not an Oracle export dump file. (%s)", false},
    {"ERROR: 圧縮ダンプファイルはサポートしていません。(%s)", "ERROR: compressed dump files are not supported. (%s)",
     false},
    {"ERROR: メモリ不足です。処理を中断します。", "ERROR: out of memory; the run stops.", false},
    {"ERROR: 出力先(\"%s\")がダンプファイル(\"%s\")と同じファイルです。",
     "ERROR: the output (\"%m\") is the dump file (\"%s\") itself.", false},
    {"標準出力", "standard output", true},
    {"ERROR: CSVファイルオープンエラー (\"%s\")", "ERROR: cannot open the CSV file (\"%s\")", false},
    {"ERROR: CSVファイル書き込みエラー", "ERROR: cannot write the CSV file", false},
    {"ERROR: SQLファイル書き込みエラー", "ERROR: cannot write the SQL file", false},
    {"ERROR: 標準出力書き込みエラー", "ERROR: cannot write to standard output", false},
    {"ERROR: LOBカラム(%s)が見つかりませんでした。", "ERROR: the LOB column (%s) was not found.", false},
    {"ERROR: LOBファイル(%s)オープンエラー。", "ERROR: cannot open the LOB file (%s).", false},
    {"ERROR: LOBファイル(%s)書き込みエラー。", "ERROR: cannot write the LOB file (%s).", false},
    {"WARNING: サポートしていないデータ型が含まれています([%llx] \"%02x\") テーブル名: (%s) カラム名: (%s)",
     "WARNING: the dump holds a data type that is not supported ([%llx] \"%02x\") table: (%s) column: (%s)", false},
    {"WARNING: テーブル(\"%s\")の行データを解析できないため出力を中断しました。",
     "WARNING: the rows of the table (\"%s\") could not be parsed; its output stopped.", false},
    {"WARNING: 指定されたテーブル(\"%s\") (パーティション(\"%s\"))がダンプファイルから見つかりませんでした。",
     "WARNING: the table (\"%s\") (partition (\"%s\")) was not found in the dump file.", false},
    {"WARNING: 指定されたテーブル(\"%s\")がダンプファイルから見つかりませんでした。",
     "WARNING: the table (\"%s\") was not found in the dump file.", false},
    {"WARNING: 指定されたパーティション(\"%s\")がダンプファイルから見つかりませんでした。",
     "WARNING: the partition (\"%s\") was not found in the dump file.", false},
    {"WARNING: 名前の長さが制限(%d)を超えているためテーブルを読み飛ばしました。 テーブル名: (%s) 名前: (%s)",
     "WARNING: a name is longer than the limit (%d); the table was passed over. table: (%s) name: (%s)", false},
    {"WARNING: 行データを解析できないためテーブルを読み飛ばしました。",
     "WARNING: a table was skipped because its rows could not be parsed.", false},
    {"%s テーブル名: (%s) カラム名: (%s)", "%m table: (%s) column: (%s)", false},
    {"%s テーブル名: (%s)", "%m table: (%s)", false},
    {"ERROR: 内部処理エラー([%llx] ダンプファイルバッファーオーバー(\"ct=%lld\"))",
     "ERROR: internal error ([%llx] dump file buffer overflow (\"ct=%lld\"))", false},
    {"ERROR: 内部処理エラー(ダンプファイルサイズ不一致", "ERROR: internal error (the dump file sizes differ", false},
    {"ERROR: 内部処理エラー(書込みアドレス不一致 address=0x%llx table=%s)",
     "ERROR: internal error (write position differs address=0x%llx table=%s)", false},
    {"ERROR: 内部処理エラー(ファイルポインタ不一致) ptr=%llx address=%llx",
     "ERROR: internal error (file position mismatch) ptr=%llx address=%llx", false},
    {"ERROR: 内部処理エラー(%s) カラム名: (%s)", "ERROR: internal error (%s) column: (%s)", false},
    // Every other internal error names a function and its details in ASCII.
    {"ERROR: 内部処理エラー(%s", "ERROR: internal error (%s", false},

    // Table listings.
    // A damaged entry's mark first: the plain rows would take it into their last %s.
    {"ユーザ=%s テーブル=%s 件数=%s (破損)", "Owner=%s Table=%s Rows=%s (damaged)", false},
    {"    パーティション=%s 件数=%s (破損)", "    Partition=%s Rows=%s (damaged)", false},
    {"        サブパーティション=%s 件数=%s (破損)", "        Subpartition=%s Rows=%s (damaged)", false},
    {"読み込みエラー 抽出可能%s数=%d", "Read errors. Extractable %m=%d", false},
    {"ユーザ=%s テーブル=%s 件数=%s", "Owner=%s Table=%s Rows=%s", false},
    {"    パーティション=%s 件数=%s", "    Partition=%s Rows=%s", false},
    {"        サブパーティション=%s 件数=%s", "        Subpartition=%s Rows=%s", false},
    {"正常終了 抽出可能%s数=%d", "Completed. Extractable %m=%d", false},
    {"テーブル", "tables", true},
    {"テーブル(パーティション)", "tables (partitions)", true},
    {"テーブル(パーティション/サブパーティション)", "tables (partitions/subpartitions)", true},

    // quilcli help.
    {"キーワード           摘要(デフォルト)       キーワード           摘要(デフォルト)",
     "Keyword              Meaning (default)      Keyword              Meaning (default)", false},
    {"FILE                 ダンプファイルパス     HEADER               ヘッダ行出力(Y)",
     "FILE                 dump file path         HEADER               header line (Y)", false},
    {"OUT_FILE             出力ファイル(標準出力) OUT_CHARSET          出力文字コード(無変換) %s",
     "OUT_FILE             output file (stdout)   OUT_CHARSET          output charset (SJIS)  %s", false},
    {"OUT_FORMAT           出力フォーマット(CSV)  %s", "OUT_FORMAT           output format (CSV)    %s", false},
    {"OWNER                ユーザ名               TABLE                テーブル名|*(先頭テーブル)",
     "OWNER                owner (schema)         TABLE                table name|*(first table)", false},
    {"PARTITION            パーティション名", "PARTITION            partition name, or numbers 1,3,...", false},
    {"LIST                 テーブル名一覧表示(N)  DELIMITER            デリミタ(COMMA)",
     "LIST                 list the tables (N)    DELIMITER            delimiter (COMMA)", false},
    {"NEWLINE_CHAR         改行コード置換文字列", "NEWLINE_CHAR         text that replaces line breaks", false},
    {"ALL                  全テーブル出力(N)      TYPE_ROW             データ型行出力(N)",
     "ALL                  every table (N)        TYPE_ROW             data-type row (N)", false},
    {"DDL                  テーブル定義出力(N)    LOB                  LOB値出力(N)           INLINE",
     "DDL                  CREATE TABLE (N)       LOB                  LOB values (N)         INLINE", false},
    {"DATE_FORMAT          DATE型書式(%s)", "DATE_FORMAT          DATE format (%s)", false},
    {"LOB_COLUMN_NAME      出力対象LOBカラム名    LOB_FILE_COLUMN_NAME LOBファイル名(レコード番号)",
     "LOB_COLUMN_NAME      LOB column to write    LOB_FILE_COLUMN_NAME LOB file names (row number)", false},
    {"LOB_FILE_DIRECTORY   LOBディレクトリ名      LOB_FILE_EXTENSION   LOBファイル拡張子(lob)",
     "LOB_FILE_DIRECTORY   LOB file folder        LOB_FILE_EXTENSION   LOB file extension (lob)", false},

    // quilmask.
    {"ERROR: %s型は選択されたマスク方式をサポートしていません。",
     "ERROR: the type %s does not support the chosen mask method.", false},
    {"ERROR: 引数MASK_CHARの値(%s)はASCII文字ではありません。",
     "ERROR: the value of MASK_CHAR (%s) is not an ASCII character.", false},
    {"ERROR: 引数MASK_MB_CHARの値(%s)はEUC-JP、UTF-8、UTF-16の1文字にならないためマスク文字に使えません。",
     "ERROR: the value of MASK_MB_CHAR (%s) is not one character in EUC-JP, UTF-8 and UTF-16; it cannot mask.",
     false},
    {"ERROR: 引数MASK_DATEの値(%s)が不正です。", "ERROR: invalid value of MASK_DATE (%s).", false},
    {"ERROR: 引数OBJECTの値(%s)が不正です。", "ERROR: invalid value of OBJECT (%s).", false},
    {"ERROR: 引数OBJECTの値の長さが制限(%d)を超えています。", "ERROR: the value of OBJECT is longer than the limit (%d).",
     false},
    {"ERROR: 引数OBJECTの値(%s)の長さが制限(%d)を超えています。",
     "ERROR: the value of OBJECT (%s) is longer than the limit (%d).", false},
    {"ERROR: 引数OBJECTの数が制限値(%s)を超えました。", "ERROR: more OBJECT arguments than the limit (%s).", false},
    {"ERROR: 引数(%s)はバージョン(%s)ではサポート外となりました。",
     "ERROR: the argument (%s) is no longer supported since version (%s).", false},
    {"ERROR: 引数の情報種別(%s)はバージョン(%s)ではサポート外となりました。",
     "ERROR: the kind (%s) is no longer supported since version (%s).", false},
    {"ERROR: Data Pumpのダンプファイルではないためマスクできません。(%s)",
     "ERROR: not a Data Pump dump file; it cannot be masked. (%s)", false},
    {"ERROR: 出力ダンプファイルパス(%s)の長さが制限(%d)を超えています。",
     "ERROR: the output dump file path (%s) is longer than the limit (%d).", false},
    {"ERROR: 出力ダンプファイル(\"%s\")が入力ダンプファイルと同じです。別のファイルを指定してください。",
     "ERROR: the output dump file (\"%s\") is the input dump file. Name another file.", false},
    {"ERROR: (%s) オープンエラー", "ERROR: cannot open (%s)", false},
    {"ERROR: (%s) の内容はファイル名に使えません。", "ERROR: the content of (%s) cannot be used in a file name.", false},
    {"WARNING: カラム(%s)の名前はマスクルールに書けないため除きました。",
     "WARNING: the column (%s) was left out: its name cannot be written in a mask rule.", false},
    {"ERROR: 書き込みダンプファイルオープンエラー (\"%s\")", "ERROR: cannot open the output dump file (\"%s\")", false},
    {"ERROR: 書き込みダンプファイル書き込みエラー (\"%s\")", "ERROR: cannot write the output dump file (\"%s\")", false},
    {"ダンプファイルサイズ       =%lld (0x%llx)", "dump file size        =%lld (0x%llx)", false},
    {"マスクダンプファイルサイズ =%lld (0x%llx)", "masked dump file size =%lld (0x%llx)", false},
    {"ERROR: マスク対象カラム(%s.%s)はサポート対象外のデータ型(%s)です。",
     "ERROR: the column to mask (%s.%s) has a data type that cannot be masked (%s).", false},
    {"ERROR: マスク対象テーブル(%s)をマスクできません。(rc=%d %s)", "ERROR: the table to mask (%s) cannot be masked. (rc=%d %s)",
     false},
    {"WARNING: マスクルール(%s%s%s)に一致するカラムがありませんでした。",
     "WARNING: no column matched the mask rule (%s%s%s).", false},
    {"ERROR: ダンプファイルにテーブルがありません。(%s)", "ERROR: the dump file holds no table. (%s)", false},
    {"【BLOB】", "[BLOB]", true},
    {"【CLOB】", "[CLOB]", true},
    {"quilmask正常終了", "quilmask completed", false},
    {"ERROR:★★★quilmask異常終了★★★", "ERROR: quilmask failed", false},

    // quilmask help.
    {"キーワード     摘要(デフォルト)        キーワード  摘要(デフォルト)",
     "Keyword        Meaning (default)       Keyword        Meaning (default)", false},
    {"FILE           入力ダンプファイルパス  OUT_FILE       出力ダンプファイルパス",
     "FILE           input dump file path    OUT_FILE       output dump file path", false},
    {"LIST           テーブル定義参照(N)", "LIST           table definitions (N)", false},
    {"MASK_CHAR      SingleByteマスク文字(*) MASK_MB_CHAR   MultiByteマスク文字(● )",
     "MASK_CHAR      single-byte mask (*)    MASK_MB_CHAR   multibyte mask (U+25CF)", false},
    {"MASK_BLOB_BYTE BLOBマスクバイト(0xff)  MASK_DATE      FILL日付(YYYYMMDD)",
     "MASK_BLOB_BYTE BLOB mask byte (0xff)   MASK_DATE      FILL date (YYYYMMDD)", false},
    {"OBJECT         マスク対象カラム名([テーブル:]カラム[@マスク型])",
     "OBJECT         column to mask ([table:]column[@method])", false},
    {"マスク型", "Mask methods", false},
    {"FILL           全桁マスク文字埋め(数値は9)", "FILL           every character (numbers: 9)", false},
    {"FIRST          先頭文字のみマスク(CHAR,VARCHARのみ)", "FIRST          the first character (CHAR, VARCHAR only)",
     false},
    {"STEP           1文字おきマスク文字埋め(CHAR,VARCHARのみ)",
     "STEP           every other character (CHAR, VARCHAR only)", false},
    {"RANDOM         ランダム(BLOB,CLOBはFILLと同じ)", "RANDOM         random (BLOB, CLOB: as FILL)", false},
    {"固定のマスク文字", "Fixed mask characters", false},
    {"UTF-8の2バイト文字                  ×(U+00D7)", "UTF-8 two-byte characters           U+00D7", false},
    {"UTF-8の4バイト文字、サロゲートペア  U+1F784", "UTF-8 four-byte characters, surrogates  U+1F784", false},
    {"UTF-8の半角カナ                     ･(U+FF65)", "UTF-8 halfwidth katakana            U+FF65", false},
    {"BOM                  UTF-8のBOM出力(N)      HELP                 ヘルプ表示",
     "BOM                  UTF-8 BOM (N)          HELP                 this help", false},
    {"THREADS              スレッド数(コア数,最大8)", "THREADS              threads (cores, at most 8)", false},
    {"DEBUG                デバッグ出力(N)        DEBUG_ROW            デバッグ行(開始-終了)",
     "DEBUG                diagnostics (N)        DEBUG_ROW            rows to trace (first-last)", false},
    {"DEBUG_TABLE          (無視)                 DEBUG_TEST           (無視)",
     "DEBUG_TABLE          (ignored)              DEBUG_TEST           (ignored)", false},
    {"--help, -h           ヘルプ表示             --version            バージョン表示",
     "--help, -h           this help              --version            version", false},

    // Workbook library (boks).
    {"BOKS-00002 メモリ不足です。処理を中断します。", "BOKS-00002 Out of memory; the run stops.", false},
    {"BOKS-00005 ファイル名が長すぎます。", "BOKS-00005 The file name is too long.", false},
    {"BOKS-00006 値(\"%s\")が長すぎます。", "BOKS-00006 The value (\"%s\") is too long.", false},
    {"BOKS-00900 サポート外のファイルです(\"%s\")。", "BOKS-00900 Unsupported file (\"%s\").", false},
    {"BOKS-00901 呼び出し側(\"%s\")と共有ライブラリ側(\"BOKS_VERSION\")でバージョンが異なります。",
     "BOKS-00901 The caller (\"%s\") and the shared library (\"BOKS_VERSION\") differ in version.", false},
    {"BOKS-00902 構造体XLS_BOOKのサイズが異なります。(\"%s\")。",
     "BOKS-00902 The size of the XLS_BOOK record differs. (\"%s\").", false},
    {"BOKS-00903 新規作成(\"CREATE/新規\")以外のモードはサポートしていません。",
     "BOKS-00903 Only the create mode (\"CREATE\") is supported.", false},
    {"BOKS-02100 セル範囲指定(RANGE)は使用できません(\"%s\")。",
     "BOKS-02100 A cell range (RANGE) cannot be used here (\"%s\").", false},
    {"BOKS-02101 セル範囲指定(RANGE)が必要です(\"%s\")。", "BOKS-02101 A cell range (RANGE) is needed (\"%s\").",
     false},
    {"BOKS-02200 サポート外のキーワードです(\"%s\")。", "BOKS-02200 Unsupported keyword (\"%s\").", false},
    {"BOKS-02201 サポート外の演算子です(\"%s\")。", "BOKS-02201 Unsupported operator (\"%s\").", false},
    {"BOKS-02209 テンプレートモードではシートを追加することはできません。",
     "BOKS-02209 Sheets cannot be added in template mode.", false},
    {"BOKS-02210 キーワードが長すぎます(\"%s\")。最大長は(%d)バイトです。",
     "BOKS-02210 The keyword is too long (\"%s\"). The longest is (%d) bytes.", false},
    {"BOKS-02211 ドット(.)で区切られたキーワードが多すぎます(\"%s\")。",
     "BOKS-02211 Too many dot (.) separated parts in the keyword (\"%s\").", false},
    {"BOKS-02300 セル指定値が不正です(\"%s\")。", "BOKS-02300 Invalid cell (\"%s\").", false},
    {"BOKS-02301 セル範囲指定値が不正です(\"%s\")。", "BOKS-02301 Invalid cell range (\"%s\").", false},
    {"BOKS-02302 数値が不正です(\"%s\")。", "BOKS-02302 Invalid number (\"%s\").", false},
    {"BOKS-02303 引数列のイコール(=)部分が不正です(\"%s\")。",
     "BOKS-02303 Invalid equals sign (=) in the arguments (\"%s\").", false},
    {"BOKS-02311 書式指定値が不正です(\"%s\")。", "BOKS-02311 Invalid format (\"%m\").", false},
    {"\"文字列\"は空セルにのみ指定可能です。", "the text format fits only empty cells.", true},
    {"近似曲線(TRENDLINE)は折れ線(LINE)と縦棒(BAR)以外のグラフに指定できません",
     "a trend line (TRENDLINE) fits only line (LINE) and column (BAR) charts", true},
    {"BOKS-02313 ズーム(ZOOM)値の範囲(10～400)が不正です(\"%s\")。",
     "BOKS-02313 The zoom (ZOOM) is out of its range (10-400) (\"%s\").", false},
    {"BOKS-02314 方向(DIRECTION)値の範囲(-90～90)が不正です(\"%s\")。",
     "BOKS-02314 The direction (DIRECTION) is out of its range (-90 to 90) (\"%s\").", false},
    {"BOKS-02315 インデント(INDENT)値の範囲(0～250)が不正です(\"%s\")。",
     "BOKS-02315 The indent (INDENT) is out of its range (0-250) (\"%s\").", false},
    {"BOKS-02319 書式指定が最大数(%d)を超えました。", "BOKS-02319 More formats than the limit (%d).", false},
    {"BOKS-02320 シート名が不正です(\"%s\")。", "BOKS-02320 Invalid sheet name (\"%s\").", false},
    {"BOKS-02321 既に存在しているシート名です(\"%s\")。", "BOKS-02321 The sheet name exists already (\"%s\").",
     false},
    {"BOKS-02322 テンプレートシート名が指定されていません。", "BOKS-02322 No template sheet name is given.", false},
    {"BOKS-02401 色(COLOR)の指定内容が不正です(\"%s\")。", "BOKS-02401 Invalid color (COLOR) (\"%s\").", false},
    {"BOKS-02403 フォント(FONT)の指定内容が不正です(\"%s\")。", "BOKS-02403 Invalid font (FONT) (\"%s\").", false},
    {"BOKS-02405 配置(ALIGN)の指定内容が不正です(\"%s\")。", "BOKS-02405 Invalid alignment (ALIGN) (\"%s\").",
     false},
    {"BOKS-02408 罫線(BORDER)の指定内容が不正です(\"%s\")。", "BOKS-02408 Invalid border (BORDER) (\"%s\").",
     false},
    {"BOKS-02409 グラデーション(GRADATION)の指定内容が不正です(\"%s\")。",
     "BOKS-02409 Invalid gradient (GRADATION) (\"%s\").", false},
    {"BOKS-02410 結合(MERGE)は既に結合したセルに対して定義できません。",
     "BOKS-02410 A merge (MERGE) cannot be set on cells that are merged already.", false},
    {"BOKS-02430 グラフ(GRAPH)の指定内容が不正です(\"%s\")。", "BOKS-02430 Invalid chart (GRAPH) (\"%s\").",
     false},
    {"BOKS-02431 グラフ(GRAPH)の最大系統数を超えました(%d)。",
     "BOKS-02431 More chart (GRAPH) series than the limit (%d).", false},
    {"BOKS-02432 グラフ(GRAPH)の最大データ要素数を超えました(%d)。",
     "BOKS-02432 More chart (GRAPH) data points than the limit (%d).", false},
    {"BOKS-02506 ウィンドウ枠固定(FROZEN_SPLIT)の指定内容が不正です(\"%s\")。",
     "BOKS-02506 Invalid frozen panes (FROZEN_SPLIT) (\"%s\").", false},
    {"BOKS-02624 %s(%s)にマルチバイト文字を含めることはできません。",
     "BOKS-02624 %s (%s) cannot hold multibyte characters.", false},
    {"BOKS-03001 変数の値が取得できません(\"%s\")。", "BOKS-03001 The variable has no value (\"%s\").", false},
    {"BOKS-03002 テンプレートシート(\"%s\")が取得できません。",
     "BOKS-03002 The template sheet (\"%s\") cannot be found.", false},
    {"BOKS-03008 (\"%s\")の数が制限(%d)を超えました。", "BOKS-03008 More (\"%s\") than the limit (%d).", false},
    {"BOKS-03009 バッファサイズ(%d)オーバー(\"%s\")。", "BOKS-03009 Buffer size (%d) exceeded (\"%s\").", false},
    {"BOKS-03100 ファイルオープンエラー(\"%s\")。", "BOKS-03100 Cannot open the file (\"%s\").", false},
    {"BOKS-02304 値の文字コードが不正です(\"%s\")。", "BOKS-02304 The value is not valid text (\"%s\").", false},
    {"BOKS-03101 Excelファイルオープンエラー(\"%s\")。", "BOKS-03101 Cannot open the Excel file (\"%s\").", false},
    {"BOKS-03102 イメージファイルオープンエラー(\"%s\")。", "BOKS-03102 Cannot open the image file (\"%s\").",
     false},
    {"BOKS-03103 一時ファイルオープンエラー(\"%s\")。", "BOKS-03103 Cannot open the temporary file (\"%s\").",
     false},
    {"BOKS-03104 CSVファイルオープンエラー(\"%s\")。", "BOKS-03104 Cannot open the CSV file (\"%s\").", false},
    {"BOKS-03120 ファイル読み込みエラー(\"%s\")。", "BOKS-03120 Cannot read the file (\"%s\").", false},
    {"BOKS-03121 Excelファイル書込みエラー(\"%s\")。", "BOKS-03121 Cannot write the Excel file (\"%s\").", false},
    {"BOKS-03122 一時ファイル書込みエラー(\"%s\")。", "BOKS-03122 Cannot write the temporary file (\"%s\").",
     false},
    {"BOKS-03190 イメージファイルがサポート外のファイル形式です(\"%s\")。",
     "BOKS-03190 The image file's format is not supported (\"%s\").", false},
    {"BOKS-03200 セルの循環参照が設定されています(\"%s\")。", "BOKS-03200 Circular cell reference (\"%s\").",
     false},
    {"BOKS-03201 関数の引数が不足しています(\"%s\")。", "BOKS-03201 Too few function arguments (\"%s\").", false},
    {"BOKS-03202 関数の引数が多すぎます(\"%s\")。", "BOKS-03202 Too many function arguments (\"%s\").", false},
    {"BOKS-03203 テンプレートモードでは式の含まれたセル(\"%s\")を上書きすることはできません。",
     "BOKS-03203 In template mode a cell that holds a formula (\"%s\") cannot be overwritten.", false},
    {"BOKS-03600 内部処理エラー(\"%s\")。", "BOKS-03600 Internal error (\"%s\").", false},
    {"ERROR: サポート外の関数(%s)です。", "ERROR: unsupported function (%s).", false},
    {"ERROR: サポート外の演算子(%s)です。", "ERROR: unsupported operator (%s).", false},
    {"BOKS-03900 XLS_BOOK構造体の内容が不正です。", "BOKS-03900 The XLS_BOOK record is damaged.", false},
    {"BOKS-03901 XLS_BOOK構造体の終端が不正です。", "BOKS-03901 The end of the XLS_BOOK record is damaged.",
     false},

    // quilcli: text that lost characters on its way into the output.
    {"WARNING: SQLのリテラルに書けないLOB・LONG RAW値が%llu件あり、NULL(OracleではBLOB・CLOB・NCLOBは空のLOB)とコメントで出力しました。",
     "WARNING: %llu LOB or LONG RAW values were too long for an SQL literal; they were written as NULL with a comment "
     "(in Oracle a BLOB, CLOB or NCLOB as an empty LOB).",
     false},
    {"WARNING: ダンプの文字コードで読めないバイトを含む値または名前が%llu件あり、置換文字で出力しました。",
     "WARNING: %llu values or names held bytes that are no characters of the dump's character set; they were written as "
     "replacement characters.",
     false},
    {"WARNING: 出力文字コードにない文字を含む値または名前が%llu件あり、\"?\"で出力しました。"
     "OUT_CHARSET=UTF8を指定するとすべての文字を出力できます。",
     "WARNING: %llu values or names held characters the output character set lacks; they were written as \"?\". "
     "OUT_CHARSET=UTF8 writes every character.",
     false},

    // quilcli on a terminal: the progress line and the summary.
    {"完了: テーブル %d、行 %s、出力 %s、%s 秒", "Done: tables %d, rows %s, output %m, %s s", false},
    {"%s / %s (%d%%)  %s 行  %s 行/秒  %s", "%s / %s (%d%%)  %s rows  %s rows/s  %s", false},
};

// The test for the null character is needed because strchr also finds the terminator of its set.
// Without it a zero byte in the format would count as a member of every set and be taken for a
// flag, a digit or a conversion letter.
bool one_of(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Length of the printf conversion that starts at f[i] ('%'), or 0 when none does.
size_t conversion_length(std::string_view f, size_t i)
{
    // The parts are skipped in printf's own order: flags, width, precision, length modifiers, then
    // one conversion letter. For "%02x" the flag loop takes the 0, the width loop takes the 2, and
    // the x closes it, giving 4; "%lld" also gives 4. For "%%" no loop moves and the second
    // percent sign is no conversion letter, so the result is 0 and callers treat it as a literal.
    size_t j = i + 1;
    while (j < f.size() && one_of(f[j], "-+ #0")) ++j;
    while (j < f.size() && one_of(f[j], "0123456789*")) ++j;
    // The digits after the point may be missing, as printf allows, so "%.s" is a conversion as
    // well as "%.3s".
    if (j < f.size() && f[j] == '.') {
        ++j;
        while (j < f.size() && one_of(f[j], "0123456789*")) ++j;
    }
    while (j < f.size() && one_of(f[j], "hlLqjzt")) ++j;
    // The letter m is this catalogue's own mark and sits in the same set as the printf letters, so
    // that one scanner serves both the Japanese patterns and the English forms. A format that ends
    // before its letter, such as a lone percent sign at the very end, gives 0.
    return j < f.size() && one_of(f[j], "diouxXeEfFgGaAcspm") ? j + 1 - i : 0;
}

// Returns a view into the caller's characters, not a copy, so the text behind it must outlive the
// result. Line feeds inside the text stay, and a text of nothing but line feeds becomes empty.
std::string_view trim_line_feeds(std::string_view s)
{
    while (!s.empty() && s.front() == '\n') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\n') s.remove_suffix(1);
    return s;
}

// The literal text in front of a row's first conversion (or its first inner line feed,
// which no single line matches): a line the row matches starts with it.
std::string_view lead_of(const char* japanese)
{
    // The same trimming is applied before the row is matched, so the lead computed here is a true
    // beginning of the pattern that match() sees.
    std::string_view pat = trim_line_feeds(japanese);
    // When neither character occurs, find_first_of gives npos and substr returns the whole
    // pattern. A "%%" ends the lead too, which merely makes it shorter than it could be. A row
    // that starts with a conversion has an empty lead and therefore fits the start of every line.
    // Bytes can be searched one by one here because the second byte of a Shift_JIS character is
    // never below 0x40, while the percent sign is 0x25 and the line feed 0x0A.
    return pat.substr(0, pat.find_first_of("%\n"));
}

// A table's rows by the first LEAD_KEY bytes of their lead: a line is tried only against
// the rows its own first bytes name and those whose lead is shorter, in table order, not
// against a table of some two hundred rows each (a damaged dump can print thousands of
// warnings).
constexpr size_t LEAD_KEY = 12;

// Splits the row numbers of one table into two groups, so that each row stands in exactly one
// list. The index holds no row text of its own: the keys are views into the table's strings, which
// must stay in place as long as the index is used.
struct row_index {
    // Several rows may share a key, since many messages begin with the same words; the full lead
    // is compared later. A key may end in the middle of a two-byte character, which does no harm
    // because both sides are cut at the same byte.
    std::unordered_map<std::string_view, std::vector<size_t>> by_key;
    // Rows whose lead has fewer than LEAD_KEY bytes, including those that begin with a conversion.
    // They cannot be found by a 12-byte key, so they are candidates for every line.
    std::vector<size_t> short_leads;

    row_index(const english_row* table, size_t count)
    {
        // Going through the table upwards leaves every list sorted by row number. english_line_in
        // relies on that when it merges two lists back into table order.
        for (size_t r = 0; r < count; ++r) {
            std::string_view lead = lead_of(table[r].japanese);
            // A lead of exactly 12 bytes already fills a key and goes into the map; one of 11
            // bytes goes into the short list. The lookup uses the same limit, so both sides must
            // keep using LEAD_KEY.
            if (lead.size() < LEAD_KEY) {
                short_leads.push_back(r);
            } else {
                by_key[lead.substr(0, LEAD_KEY)].push_back(r);
            }
        }
    }
};

// Built on first use for each table; the tables are arrays that live as long as the
// program.
const row_index& index_of(const english_row* table, size_t count)
{
    // Guards the lookup and the building of an index, so two threads that ask for a new table at
    // once do not both insert it. The lock ends when this function returns, which also lets fill()
    // come back here for a nested lookup without blocking on itself.
    static std::mutex m;
    // The key is the table's address alone. The count matters just at the first call for a table,
    // so a caller must pass the same count for the same table every time, and the table must not
    // change once it has been used.
    static std::map<const english_row*, row_index> indexes;
    std::lock_guard<std::mutex> hold(m);
    auto it = indexes.find(table);
    if (it == indexes.end()) it = indexes.emplace(table, row_index(table, count)).first;
    // The reference stays usable after the lock is released: a std::map does not move its elements
    // when others are added, and here no entry is removed or altered once it is in.
    return it->second;
}

// Matches `text` against the format `pat` from the given positions; each conversion
// matches any text (the shortest that lets the rest match), collected in `caps`.
bool match(std::string_view pat, size_t p, std::string_view text, size_t t, std::vector<std::string_view>& caps)
{
    // Literal characters are compared one by one in this loop; a conversion hands the rest of the
    // pattern to a recursive call. When the result is false, `caps` is again as it was on entry,
    // because each push that led nowhere is undone.
    while (p < pat.size()) {
        size_t n = pat[p] == '%' ? conversion_length(pat, p) : 0;
        if (n > 0) {
            size_t next = p + n;
            // A conversion at the very end takes all that remains, even nothing, so no search is
            // needed. This is how the general internal error row, which ends in an open "(%s",
            // accepts details of any form along with their closing bracket.
            if (next == pat.size()) {
                caps.push_back(text.substr(t));
                return true;
            }
            // Tries the shortest capture first and lengthens it until the rest fits. With the
            // pattern "%s)" and the text "a)b)", the capture "a" fails because "b)" is left over,
            // and the next try, "a)b", succeeds. The end of the text is included, since a further
            // conversion may match nothing there.
            for (size_t end = t; end <= text.size(); ++end) {
                // When a literal follows the conversion, only places where that literal stands are
                // worth a recursive call. A percent sign says nothing yet, as it may open another
                // conversion or a "%%", so the call decides. In a run such as "(%s%s%s)" the first
                // two conversions therefore capture nothing and the third takes the whole text,
                // which still reads right because the English form has the same run.
                if (pat[next] != '%' && (end == text.size() || text[end] != pat[next])) continue;
                caps.push_back(text.substr(t, end - t));
                if (match(pat, next, text, end, caps)) return true;
                // Removes the capture of the failed try; otherwise later captures would move to
                // wrong positions and fill() would put them in place of the wrong conversions.
                caps.pop_back();
            }
            return false;
        }
        // The printed line holds one percent sign where the format has two, so one of them is
        // skipped. For "(%d%%)" and the text "(45%)", the conversion captures "45", then the
        // remaining "%%" is compared as a single sign, and the bracket closes the match.
        if (pat[p] == '%' && p + 1 < pat.size() && pat[p + 1] == '%') ++p;
        if (t == text.size() || text[t] != pat[p]) return false;
        ++p;
        ++t;
    }
    // The whole line has to be used up, so a row never matches a mere beginning. That keeps the
    // fragment for "table" from taking the longer one for "table (partition)", although it stands
    // first.
    return t == text.size();
}

// The English form with the captured texts put in place of its conversions.
std::string fill(const english_row* table, size_t count, std::string_view english,
                 const std::vector<std::string_view>& caps)
{
    std::string out;
    // Counts the conversions of the English form. The n-th one receives the n-th capture, whatever
    // its letter is, which is why both forms of a row must have their conversions in the same
    // order.
    size_t k = 0;
    for (size_t i = 0; i < english.size();) {
        size_t n = english[i] == '%' ? conversion_length(english, i) : 0;
        if (n == 0) {
            // Writes "%%" as one percent sign, so "(%d%%)" filled with "45" gives "(45%)". A
            // percent sign that begins neither a conversion nor a pair is copied as it stands.
            if (english[i] == '%' && i + 1 < english.size() && english[i + 1] == '%') ++i;
            out.push_back(english[i++]);
            continue;
        }
        // An English form with more conversions than its Japanese pattern gets nothing for the
        // surplus ones, instead of reading past the end of the captures; surplus captures are
        // dropped.
        if (k < caps.size()) {
            std::string piece;
            // For %m the capture is looked up in the same table, with fragments allowed. In
            // "Completed. Extractable %m=%d" the captured Japanese for "table (partition)" becomes
            // "tables (partitions)", and with 12 as the second capture the line ends in "tables
            // (partitions)=12". A row that uses %m needs literal text beside the conversion, so
            // that each nested lookup gets a shorter text; a bare %s turned into %m could match
            // itself without end.
            if (english[i + n - 1] == 'm' && english_line_in(table, count, caps[k], true, &piece)) {
                out += piece;
            } else {
                // Also reached when %m finds no row: the capture is then put in unchanged, so a
                // piece without an English form shows as it was printed and the rest of the line
                // is still translated.
                out.append(caps[k]);
            }
        }
        // Advances even when no capture was left, so the count follows the conversions and not the
        // pieces written.
        ++k;
        i += n;
    }
    return out;
}

bool has_high_byte(std::string_view s)
{
    for (char c : s) {
        // The cast is needed where char is signed: there a byte such as 0x83 is negative and would
        // never compare as 0x80 or more.
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

}  // namespace

// Runs the lookup on the built-in table. The row count is computed from the array, so it grows
// with the table. With `fragment` false, rows marked as fragments are passed over; true admits
// them in addition to the ordinary rows, not instead of them.
bool english_line(std::string_view sjis_line, bool fragment, std::string* english)
{
    return english_line_in(rows, sizeof rows / sizeof rows[0], sjis_line, fragment, english);
}

// Finds the first row in table order that matches the whole line and writes its filled English
// form to `english`. When nothing matches it returns false and leaves `english` untouched. The
// comparison is byte for byte, so the line must be in the same encoding as the table's strings. It
// expects a single line: the patterns are trimmed of outer line feeds but the line itself is not.
bool english_line_in(const english_row* table, size_t count, std::string_view sjis_line, bool fragment,
                     std::string* english)
{
    const row_index& index = index_of(table, count);
    // An empty list that outlives the call, so that `long_leads` can refer to a real vector in
    // either case and no list has to be copied.
    static const std::vector<size_t> none;
    // A line shorter than 12 bytes cannot match a row whose lead has 12 or more, so the map is not
    // asked and the short leads alone are tried.
    auto keyed = sjis_line.size() >= LEAD_KEY ? index.by_key.find(sjis_line.substr(0, LEAD_KEY)) : index.by_key.end();
    const std::vector<size_t>& long_leads = keyed == index.by_key.end() ? none : keyed->second;
    // Both lists in table order: the first row that matches wins, as the table is read.
    auto a = index.short_leads.begin();
    auto b = long_leads.begin();
    while (a != index.short_leads.end() || b != long_leads.end()) {
        // Merges the two sorted lists by taking the smaller row number. If the short list holds
        // rows 3 and 9 and the keyed list holds 5, the order is 3, 5, 9. Trying one list after the
        // other would let a general row win over a more specific one that stands above it in the
        // table.
        const bool take_a = b == long_leads.end() || (a != index.short_leads.end() && *a < *b);
        const english_row& row = table[take_a ? *a++ : *b++];
        // Fragments are short words such as the one for "tables", meant to stand inside another
        // message. A line consisting of just such a word is left alone unless the caller asked for
        // fragments.
        if (row.fragment && !fragment) continue;
        const std::string_view lead = lead_of(row.japanese);
        // Compares the full lead, which may be longer than the 12 key bytes, before the costlier
        // match with its captures. No matching row is lost, because match() would demand the same
        // bytes. substr stops at the end of a line shorter than the lead, and the two then differ.
        if (sjis_line.substr(0, lead.size()) != lead) continue;
        std::string_view pat = trim_line_feeds(row.japanese);
        std::vector<std::string_view> caps;
        // The captures are views into `sjis_line`. fill() copies them into the result before this
        // function returns, so nothing refers to the line afterwards.
        if (match(pat, 0, sjis_line, 0, caps)) {
            *english = fill(table, count, trim_line_feeds(row.english), caps);
            return true;
        }
    }
    return false;
}

// Translates a text of several lines one line at a time and keeps its line feeds, blank lines
// included. A line that no row matches is copied unchanged, so a text may come out partly
// translated and nothing is dropped.
std::string english_text(std::string_view sjis)
{
    std::string out;
    // An index equal to the size is allowed, so that the empty piece after a final line feed is
    // handled like any other line: "a\n" gives the line "a", a line feed, then an empty line, and
    // comes out as "a\n". An empty text makes one pass and stays empty.
    for (size_t i = 0; i <= sjis.size();) {
        size_t end = sjis.find('\n', i);
        std::string_view line = sjis.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        std::string english;
        // Japanese characters have a first byte of 0x80 or more in Shift_JIS, so a pure ASCII line
        // holds nothing to translate and skips the lookup. The call passes false for fragments,
        // since here the line is a whole message and not a piece of one.
        if (has_high_byte(line) && english_line(line, false, &english)) {
            out += english;
        } else {
            out.append(line);
        }
        // The last line has no line feed after it, so the loop ends before one is added. This is
        // also where every call leaves the loop, as an index set to end + 1 is never beyond the
        // size.
        if (end == std::string_view::npos) break;
        out.push_back('\n');
        i = end + 1;
    }
    return out;
}

// Gives out the table itself, not a copy, together with its number of rows. The pointer stays
// valid for the whole run, and the pair can be passed to english_line_in, where the same address
// leads to the same index that english_line uses.
const english_row* english_rows(size_t* count)
{
    *count = sizeof rows / sizeof rows[0];
    return rows;
}
