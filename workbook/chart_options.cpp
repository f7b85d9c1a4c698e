// .CHART and the CHART.* items: the chart kinds, their options and their limits.
#include "workbook/charts.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/property_functions.h"
#include "workbook/property_tokens.h"
#include "workbook/style_records.h"
#include "workbook/text/boks_messages.h"
#include "core/console_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// These limits are checked in bkt_apply_chart after the data range has been trimmed to the used
// rows, so a range naming far more rows than the sheet uses can still pass.
constexpr int MAX_SERIES = 255;
constexpr int MAX_POINTS = 32000;
constexpr size_t TITLE_CHARACTERS = 100;
constexpr size_t TITLE_BYTES = 300;

// A chart stores its kind as an index into this table, so the order of the rows matters: KIND_BAR
// must keep pointing at the BAR row. Rows whose element is barChart or bar3DChart carry a
// direction; the others leave it null. The spellings are the words users type, so changing one
// breaks existing values.
const bkt_chart_kind kinds[] = {
    {"LINE", "折れ線", "lineChart", nullptr, nullptr, false},
    {"LINE_3D", "3D折れ線", "line3DChart", nullptr, nullptr, true},
    {"BAR", "縦棒", "barChart", "col", nullptr, false},
    {"BAR_3D_VERITICAL", "3D縦棒", "bar3DChart", "col", "box", true},
    {"BAR_CYLINDER", "円柱", "bar3DChart", "col", "cylinder", true},
    {"BAR_CONE", "円錐", "bar3DChart", "col", "cone", true},
    {"BAR_PYRAMLID", "ピラミッド", "bar3DChart", "col", "pyramid", true},
    {"BAR_HORIZONTAL", "横棒", "barChart", "bar", nullptr, false},
    {"BAR_3D_HORIZONTAL", "3D横棒", "bar3DChart", "bar", "box", true},
    {"BAR_CYLINDER_HORIZONTAL", "円柱横棒", "bar3DChart", "bar", "cylinder", true},
    {"BAR_CONE_HORIZONTAL", "円錐横棒", "bar3DChart", "bar", "cone", true},
    {"BAR_PYRAMLID_HORIZONTAL", "ピラミッド横棒", "bar3DChart", "bar", "pyramid", true},
    {"AREA", "面", "areaChart", nullptr, nullptr, false},
    {"AREA_3D", "3D面", "area3DChart", nullptr, nullptr, true},
    {"PIE", "円", "pieChart", nullptr, nullptr, false},
    {"PIE_3D", "3D円", "pie3DChart", nullptr, nullptr, true},
    {"SCATTER", "散布図", "scatterChart", nullptr, nullptr, false},
    {"CONTOUR", "等高線", "surface3DChart", nullptr, nullptr, true},
    {"STOCK", "株価", "stockChart", nullptr, nullptr, false},
    {"DOUGHNUT", "ドーナツ", "doughnutChart", nullptr, nullptr, false},
    {"RADAR", "レーダー", "radarChart", nullptr, nullptr, false},
};
// Index of the BAR row above, counted from 0: LINE is 0, LINE_3D is 1, BAR is 2. Inserting a row
// before BAR means changing this number too.
constexpr int KIND_BAR = 2;

int kind_of(const std::string& word)
{
    // BAR_VERITICAL is a second word for BAR with no row of its own, so it has to be mapped before
    // the table search.
    if (bkt_same_word("BAR_VERITICAL", word)) {
        return KIND_BAR;
    }
    for (int i = 0; i < static_cast<int>(std::size(kinds)); ++i) {
        if (bkt_same_word(kinds[i].english, word) || word == kinds[i].japanese) {
            return i;
        }
    }
    // A negative result marks an unknown word; parse_value turns it into an error before the index
    // is used.
    return -1;
}

// Both option tables below map their words to these ids, and set_option acts on the id alone, so
// an option behaves the same whichever way it is given. A new option needs an id here, a case in
// set_option and a row in one table or both. Trend lines and the forward length are reachable only
// inside a .CHART value; legend position, gap width and several others only as CHART.* items.
enum option_id {
    OPT_TITLE, OPT_TITLE_SIZE, OPT_X_SIZE, OPT_Y_SIZE, OPT_LEGEND, OPT_LEGEND_POSITION, OPT_LEGEND_SIZE,
    OPT_ROTATE_X, OPT_ROTATE_Y, OPT_DEPTH, OPT_PERSPECTIVE, OPT_TYPE, OPT_STYLE, OPT_LOCATION, OPT_MAX, OPT_MIN,
    OPT_MAJOR_UNIT, OPT_BACK, OPT_GRADIENT1, OPT_GRADIENT2, OPT_TRENDLINE, OPT_TRENDLINE_TYPE, OPT_FORWARD,
    OPT_DATA_LABEL, OPT_GAP_WIDTH, OPT_SERIES_LINE, OPT_SWITCH,
};

// The option words inside a .CHART value.
const struct {
    const char* english;
    const char* japanese;
    const char* japanese_wide;  // a second spelling with full-width digits
    option_id id;
} inline_options[] = {
    {"TITLE", "タイトル", nullptr, OPT_TITLE},
    {"TITLE.FONT.SIZE", "タイトル.フォント.サイズ", nullptr, OPT_TITLE_SIZE},
    {"X.AXIS.SIZE", "X軸.フォント.サイズ", nullptr, OPT_X_SIZE},
    {"Y.AXIS.SIZE", "Y軸.フォント.サイズ", nullptr, OPT_Y_SIZE},
    {"LEGEND", "凡例", nullptr, OPT_LEGEND},
    {"3D_ROTATE_X", "3D角度X", nullptr, OPT_ROTATE_X},
    {"3D_ROTATE_Y", "3D角度Y", nullptr, OPT_ROTATE_Y},
    {"3D_DEPTH", "3D深さ", nullptr, OPT_DEPTH},
    {"3D_PERSPECTIVE", "3D透視投影", nullptr, OPT_PERSPECTIVE},
    {"TYPE", "タイプ", nullptr, OPT_TYPE},
    {"STYLE", "スタイル", nullptr, OPT_STYLE},
    {"LOCATION", "位置", nullptr, OPT_LOCATION},
    {"MAX", "最大", nullptr, OPT_MAX},
    {"MIN", "最小", nullptr, OPT_MIN},
    {"BACKCOLOR", "背景色", nullptr, OPT_BACK},
    {"GRADATIONCOLOR1", "グラデーション色1", "グラデーション色１", OPT_GRADIENT1},
    {"GRADATIONCOLOR2", "グラデーション色2", "グラデーション色２", OPT_GRADIENT2},
    {"TRENDLINE", "近似曲線", nullptr, OPT_TRENDLINE},
    {"TRENDLINE.TYPE", "近似曲線.タイプ", nullptr, OPT_TRENDLINE_TYPE},
    {"FORWARD", "前方区間", nullptr, OPT_FORWARD},
};

// The CHART.* items of the property table.
const struct {
    const char* english;
    const char* japanese;
    option_id id;
} item_options[] = {
    {"CHART.TITLE", "グラフ.タイトル", OPT_TITLE},
    {"CHART.TITLE.FONT.SIZE", "グラフ.タイトル.フォント.サイズ", OPT_TITLE_SIZE},
    {"CHART.LOCATION", "グラフ.位置", OPT_LOCATION},
    {"CHART.STYLE", "グラフ.スタイル", OPT_STYLE},
    {"CHART.TYPE", "グラフ.タイプ", OPT_TYPE},
    {"CHART.LEGEND", "グラフ.凡例", OPT_LEGEND},
    {"CHART.BACK_COLOR", "グラフ.背景色", OPT_BACK},
    {"CHART.GRADATION.COLOR1", "グラフ.グラデーション.色1", OPT_GRADIENT1},
    {"CHART.GRADATION.COLOR2", "グラフ.グラデーション.色2", OPT_GRADIENT2},
    {"CHART.LEGEND.POSITION", "グラフ.凡例.表示位置", OPT_LEGEND_POSITION},
    {"CHART.LEGEND.FONT.SIZE", "グラフ.凡例.フォント.サイズ", OPT_LEGEND_SIZE},
    {"CHART.X.AXIS.FONT.SIZE", "グラフ.X軸.フォント.サイズ", OPT_X_SIZE},
    {"CHART.Y.AXIS.FONT.SIZE", "グラフ.Y軸.フォント.サイズ", OPT_Y_SIZE},
    {"CHART.MIN", "グラフ.最小", OPT_MIN},
    {"CHART.MAX", "グラフ.最大", OPT_MAX},
    {"CHART.MAJOR_UNIT", "グラフ.目盛間隔", OPT_MAJOR_UNIT},
    {"CHART.DATA_LABEL", "グラフ.データラベル", OPT_DATA_LABEL},
    {"CHART.GAP_WIDTH", "グラフ.棒の間隔", OPT_GAP_WIDTH},
    {"CHART.SERIES_LINE", "グラフ.区分線表示", OPT_SERIES_LINE},
    {"CHART.3D_ROTATE_X", "グラフ.3D角度X", OPT_ROTATE_X},
    {"CHART.3D_ROTATE_Y", "グラフ.3D角度Y", OPT_ROTATE_Y},
    {"CHART.3D_PERSPECTIVE", "グラフ.3D透視投影", OPT_PERSPECTIVE},
    {"CHART.3D_DEPTH", "グラフ.3D深さ", OPT_DEPTH},
    {"CHART.SWITCH", "グラフ.行列切替", OPT_SWITCH},
};

// Any other word counts as off and raises no error, so a misspelt TRUE quietly turns an option
// off.
bool on(const std::string& value) { return bkt_same_word("TRUE", value) || value == "する"; }

// Succeeds only when the whole text is a finite number. strtod stops at the first character it
// cannot use, so "10pt" leaves end at "p" and fails. An empty text leaves end on the terminator,
// which looks like success, hence the separate test. Texts such as "inf", "nan" or "1e999" are
// stopped by isfinite.
bool number(const std::string& value, double& out)
{
    char* end = nullptr;
    out = std::strtod(value.c_str(), &end);
    return !value.empty() && *end == '\0' && std::isfinite(out);
}

// "タイトル" cut to 100 characters with "..." after it, and to 300 bytes.
std::string cut_title(const std::string& text)
{
    // The character cut runs first and the byte cut sees its result, dots included. A title of 101
    // three-byte characters becomes 100 characters plus "...", 303 bytes, and the byte cut then
    // keeps 300 bytes, exactly the 100 characters without the dots.
    std::string out = text;
    if (bkt_utf8_chars(out) > TITLE_CHARACTERS) {
        size_t pos = 0;
        for (size_t n = 0; n < TITLE_CHARACTERS; ++n) pos += bkt_utf8_length(static_cast<unsigned char>(out[pos]));
        out = out.substr(0, pos) + "...";
    }
    if (out.size() > TITLE_BYTES) {
        size_t pos = 0;
        // Advances by whole characters and stops before one that would pass the limit, so a
        // multi-byte character is not split and the result stays valid UTF-8.
        while (pos < out.size() && pos + bkt_utf8_length(static_cast<unsigned char>(out[pos])) <= TITLE_BYTES) {
            pos += bkt_utf8_length(static_cast<unsigned char>(out[pos]));
        }
        out.resize(pos);
    }
    return out;
}

int bad(XLS_BOOK* book, const std::string& value) { return bkt_fail(book, -3, 2430, {value}); }

// Applies one option to o and returns 0 on success. In a .CHART value, o is the private copy of
// the chart being built; for a CHART.* item it is the model's shared defaults. The value is read
// as a number once up front, and cases that take words ignore that result.
int set_option(XLS_BOOK* book, bkt_chart_options& o, option_id id, const std::string& value)
{
    double n = 0;
    bool is_number = number(value, n);
    int whole = is_number ? static_cast<int>(n) : 0;
    // The test uses n and not the truncated whole, so for a font size 12.7 passes and is stored as
    // 12, while 100.5 is refused although it would truncate to 100. A value that is no number
    // fails every range.
    auto in_range = [&](int lo, int hi) { return is_number && n >= lo && n <= hi; };
    switch (id) {
    case OPT_TITLE: o.title = cut_title(value); return 0;
    // Font sizes outside 1 to 100 points are ignored.
    case OPT_TITLE_SIZE: if (in_range(1, 100)) o.title_size = whole; return 0;
    case OPT_X_SIZE: if (in_range(1, 100)) o.x_axis_size = whole; return 0;
    case OPT_Y_SIZE: if (in_range(1, 100)) o.y_axis_size = whole; return 0;
    case OPT_LEGEND_SIZE: if (in_range(1, 100)) o.legend_size = whole; return 0;
    case OPT_LEGEND: o.legend = on(value); return 0;
    case OPT_LEGEND_POSITION: {
        static const struct { const char* english; const char* japanese; const char* code; } places[] = {
            {"RIGHT", "右", "r"}, {"LEFT", "左", "l"}, {"TOP", "上", "t"}, {"BOTTOM", "下", "b"}, {"TOP_RIGHT", "右上", "tr"}};
        for (const auto& p : places) {
            if (bkt_same_word(p.english, value) || value == p.japanese) {
                o.legend_position = p.code;
                return 0;
            }
        }
        return bad(book, value);
    }
    case OPT_ROTATE_X: if (!in_range(-90, 90)) return bad(book, value); o.rotate_x = whole; return 0;
    case OPT_ROTATE_Y: if (!in_range(0, 360)) return bad(book, value); o.rotate_y = whole; return 0;
    case OPT_DEPTH: if (!in_range(20, 2000)) return bad(book, value); o.depth = whole; return 0;
    case OPT_PERSPECTIVE: if (!in_range(0, 240)) return bad(book, value); o.perspective = whole; return 0;
    case OPT_TYPE:
        if (bkt_same_word("STANDARD", value) || value == "標準") o.grouping = 0;
        else if (bkt_same_word("STACKED", value) || value == "積み上げ") o.grouping = 1;
        else if (bkt_same_word("PERCENT", value) || value == "100%積み上げ") o.grouping = 2;
        else return bad(book, value);
        return 0;
    case OPT_STYLE: if (!in_range(1, 48)) return bad(book, value); o.style = whole; return 0;
    case OPT_LOCATION: {
        int r, c;
        // A range gives both corners of the chart; a single cell gives only the top left one.
        // has_location is set only after a successful parse.
        if (bkt_parse_range(value, o.location) == 0) {
            o.has_location = true;
        } else if (bkt_parse_cell(value, r, c) == 0) {
            // Range ends are inclusive, so this covers 15 rows and 8 columns: from row 2, column 3
            // it reaches row 16, column 10.
            o.location = bkt_range{r, c, r + 14, c + 7};  // the default size from that cell
            o.has_location = true;
        } else {
            return bad(book, value);
        }
        return 0;
    }
    // The flag next to the number tells a limit of 0 from no limit at all. The two limits and the
    // unit below keep the fraction, unlike the options stored from whole.
    case OPT_MAX: if (!is_number) return bkt_fail(book, -3, 2302, {value}); o.has_max = true; o.max = n; return 0;
    case OPT_MIN: if (!is_number) return bkt_fail(book, -3, 2302, {value}); o.has_min = true; o.min = n; return 0;
    case OPT_MAJOR_UNIT:
        // The spacing between axis marks has to be above zero, so 0 and negative numbers get the
        // same error as a text that is no number.
        if (!is_number || n <= 0) return bkt_fail(book, -3, 2302, {value});
        o.has_major = true;
        o.major = n;
        return 0;
    case OPT_BACK: return bkt_parse_color(value, o.back) == 0 ? 0 : bkt_fail(book, -3, 2401, {value});
    case OPT_GRADIENT1: return bkt_parse_color(value, o.gradient1) == 0 ? 0 : bkt_fail(book, -3, 2401, {value});
    case OPT_GRADIENT2: return bkt_parse_color(value, o.gradient2) == 0 ? 0 : bkt_fail(book, -3, 2401, {value});
    // The field holds both the switch and the type: 0 is off, 1 to 3 are the types set below.
    // Taking the maximum keeps a type chosen earlier: type 3 followed by TRUE stays 3, while TRUE
    // alone gives 1. Turning it off forgets the type.
    case OPT_TRENDLINE: o.trendline = on(value) ? std::max(o.trendline, 1) : 0; return 0;
    case OPT_TRENDLINE_TYPE:
        // Naming a type also turns the trend line on, since any nonzero value counts as on.
        if (bkt_same_word("LINER", value) || value == "線形") o.trendline = 1;
        else if (value == "対数") o.trendline = 2;
        else if (value == "多項式") o.trendline = 3;
        else return bad(book, value);
        return 0;
    case OPT_FORWARD: if (!in_range(0, 1000000)) return bad(book, value); o.forward = whole; return 0;
    case OPT_DATA_LABEL:
        if (value == "系列名") o.data_label = 1;
        else if (bkt_same_word("CLASS", value) || value == "分類名") o.data_label = 2;
        else if (bkt_same_word("VALUE", value) || value == "値") o.data_label = 3;
        else if (bkt_same_word("PERCENTAGE", value) || value == "パーセンテージ") o.data_label = 4;
        else if (bkt_same_word("NONE", value) || value == "なし") o.data_label = 0;
        else return bad(book, value);
        return 0;
    case OPT_GAP_WIDTH: if (!in_range(0, 500)) return bad(book, value); o.gap_width = whole; return 0;
    case OPT_SERIES_LINE: o.series_lines = on(value); return 0;
    case OPT_SWITCH: o.switched = on(value); return 0;
    }
    // Each option_id has a case that returns, so this is reached only if an id is added without
    // one.
    return bad(book, value);
}

// The range's last row lowered to the sheet's last used row.
bkt_range used_part(const bkt_sheet& sheet, bkt_range r)
{
    // Keeps a range over whole columns from producing masses of empty points: rows 0 to 9999 on a
    // sheet with 10 used rows become 0 to 9. When the range starts below the used rows, as with r1
    // = 20, the inner maximum leaves row 20 alone, so the range never turns upside down.
    r.r2 = std::min(r.r2, std::max(r.r1, sheet.used_rows - 1));
    return r;
}

// The kind word and the "name = value" items after it.
int parse_value(XLS_BOOK* book, const std::string& value, int& kind, bkt_chart_options& o)
{
    // The token state carries the read position, so the calls below must stay in this order: kind,
    // then name, equals sign and text for each option. Options take effect from left to right, and
    // a repeated one overrides the earlier. On an error the options before it are already in o,
    // which does no harm because the caller drops its copy.
    bkt_tokens tokens{value, 0};
    std::string word;
    if (bkt_next_token(tokens, TOKEN_KEYWORD, word) != 0 || (kind = kind_of(word)) < 0) {
        return bad(book, value);
    }
    std::string name, equals, text;
    while (true) {
        int rc = bkt_next_token(tokens, TOKEN_KEYWORD, name);
        // The text may end only here, between options. Running out after a name or an equals sign
        // is an error, because those reads must return 0.
        if (rc == BKT_END_OF_TEXT) return 0;
        if (rc != 0 || bkt_next_token(tokens, TOKEN_VALUE, equals) != 0 || equals != "=" ||
            bkt_next_token(tokens, TOKEN_VALUE, text) != 0) {
            return bad(book, value);
        }
        // Quotes come off only after the token has been read, so a quoted text is still taken as
        // one token.
        bkt_strip_quotes(text);
        bool found = false;
        for (const auto& opt : inline_options) {
            if (bkt_same_word(opt.english, name) || name == opt.japanese ||
                (opt.japanese_wide != nullptr && name == opt.japanese_wide)) {
                rc = set_option(book, o, opt.id, text);
                found = true;
                break;
            }
        }
        // Reports just the unknown name, whereas a malformed item above reports the entire value.
        if (!found) return bad(book, name);
        if (rc != 0) return rc;
    }
}

}  // namespace

// There is no range check, so kind must be an index that kind_of returned. The reference points
// into a static table and stays valid for the whole run.
const bkt_chart_kind& bkt_chart_kind_of(int kind) { return kinds[kind]; }

int bkt_apply_chart(bkt_item& item)
{
    XLS_BOOK* book = item.book;
    bkt_model& model = *book->model;
    bkt_chart chart;
    // The chart starts from a copy of the defaults set by earlier CHART.* items. Options in its
    // own value change that copy only, so they do not carry over to the next chart.
    chart.options = model.chart_options;
    int rc = parse_value(book, item.value, chart.kind, chart.options);
    if (rc != 0) {
        return rc;
    }
    const bkt_chart_kind& k = kinds[chart.kind];
    // Trend lines belong to line and column charts.
    if (chart.options.trendline != 0 && std::strcmp(k.element, "lineChart") != 0 &&
        !(std::strcmp(k.element, "barChart") == 0 && std::strcmp(k.direction, "col") == 0)) {
        return bkt_fail(book, -3, 2430, {sjis_to_utf8(bkt_trendline_only_line_and_bar())});
    }
    int r, c;
    if (bkt_parse_range(item.target, chart.data) != 0) {
        // A lone cell is a valid position but no data range, so it gets a different error from a
        // target that cannot be read at all.
        return bkt_parse_cell(item.target, r, c) == 0 ? bkt_fail(book, -3, 2101, {item.target})
                                                       : bkt_fail(book, -3, 2300, {item.target});
    }
    chart.sheet = item.sheet;
    // The trimming has to come before the series are built, because they are derived from
    // chart.data and the limits below are checked on them.
    chart.data = used_part(model.sheets[item.sheet], chart.data);
    std::vector<bkt_chart_series> series = bkt_chart_series_of(model, chart);
    if (series.empty()) {
        return bad(book, item.target);
    }
    if (series.size() > MAX_SERIES) {
        return bkt_fail(book, -3, 2431, {std::to_string(MAX_SERIES)});
    }
    const bkt_range& v = series[0].values;
    // The product counts the cells of the first series whether it runs down a column or along a
    // row: rows 1 to 10 of one column give 10 * 1. Reading series[0] relies on the empty check
    // above.
    if ((v.r2 - v.r1 + 1) * (v.c2 - v.c1 + 1) > MAX_POINTS) {
        return bkt_fail(book, -3, 2432, {std::to_string(MAX_POINTS)});
    }
    if (std::strcmp(k.element, "stockChart") == 0 && series.size() != 3 && series.size() != 4) {
        return bad(book, item.value);  // high, low and close, with or without open
    }
    // Nothing has been added to the model before this point, so a refused chart leaves it
    // unchanged. Numbers start at 1 while drawing.object is a 0-based index into model.charts: the
    // first chart has number 1 and object 0. Both must be taken before the push_back, and the
    // anchor read before chart is moved from.
    chart.number = static_cast<int>(model.charts.size()) + 1;
    bkt_drawing drawing;
    drawing.kind = BKT_DRAW_CHART;
    drawing.sheet = chart.sheet;
    drawing.row = bkt_chart_anchor(chart).r1;
    drawing.column = bkt_chart_anchor(chart).c1;
    drawing.object = static_cast<int>(model.charts.size());
    model.charts.push_back(std::move(chart));
    model.drawings.push_back(std::move(drawing));
    return 0;
}

int bkt_apply_chart_option(bkt_item& item)
{
    // Writes to the defaults in the model, so the item affects charts applied after it. Charts
    // already added hold their own copy and keep their look.
    for (const auto& opt : item_options) {
        if (bkt_same_word(opt.english, item.keyword) || item.keyword == opt.japanese) {
            return set_option(item.book, item.book->model->chart_options, opt.id, item.value);
        }
    }
    return bad(item.book, item.keyword);
}

int bkt_apply_chart_reset(bkt_item& item)
{
    // Any value that does not mean on leaves the defaults alone and still succeeds. Charts already
    // added are not touched.
    if (on(item.value)) {
        item.book->model->chart_options = bkt_chart_options{};
    }
    return 0;
}

std::vector<std::pair<const char*, const char*>> bkt_chart_option_keywords()
{
    // Built from the same table that bkt_apply_chart_option searches, so a new row is listed and
    // understood at once. The pointers refer to string literals and outlive the returned vector.
    std::vector<std::pair<const char*, const char*>> out;
    for (const auto& opt : item_options) out.emplace_back(opt.english, opt.japanese);
    return out;
}
