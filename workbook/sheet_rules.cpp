// .VALIDATION, .DATA_BAR and .SPARKLINE, and what they write into the worksheet.
#include "workbook/sheet_rules.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/cell_values.h"
#include "workbook/package_writer.h"
#include "workbook/property_functions.h"
#include "workbook/style_records.h"

#include <cstdio>

namespace {

constexpr size_t MAX_LIST = 255;  // readers refuse longer lists

// One cell gives "B2", a larger range "B2:C5"; the text serves both as sqref and inside sparkline
// formulas.
std::string range_text(const bkt_range& r)
{
    std::string a = bkt_cell_text(r.r1, r.c1);
    return r.r1 == r.r2 && r.c1 == r.c2 ? a : a + ":" + bkt_cell_text(r.r2, r.c2);
}

// A formatting target as a range: a cell, a range, rows or columns.
int target_range(bkt_item& item, bkt_range& range)
{
    bkt_target target;
    if (bkt_parse_target(item.target, target) != 0) {
        return bkt_fail(item.book, -3, 2300, {item.target});
    }
    range = target.range;
    return 0;
}

// A bound of a validation as the number readers compare with, or false.
bool bound(const std::string& type, const std::string& text, std::string& out)
{
    // An integer passes as a decimal bound, but a decimal does not pass as a whole one. `out`
    // stays untouched when the text is refused.
    bkt_typed typed = bkt_classify_value(text);
    char buf[64];
    if (type == "whole" && typed.type == CELL_INTEGER) {
        out = typed.text;
    } else if (type == "decimal" && (typed.type == CELL_INTEGER || typed.type == CELL_DECIMAL)) {
        out = typed.text;
    } else if (type == "date" && typed.type == CELL_DATE) {
        out = std::to_string(typed.whole);
    } else if (type == "time" && (typed.type == CELL_TIME || typed.type == CELL_TIME_SECONDS) && typed.whole == 0) {
        // The time must have a whole part of 0. Its text is read as a number and rounded to ten
        // significant digits, so a third of a day becomes 0.3333333333.
        std::snprintf(buf, sizeof buf, "%.10g", std::strtod(typed.text.c_str(), nullptr));
        out = buf;
    } else {
        return false;
    }
    return true;
}

// bkt_conditional_formats and bkt_sheet_extensions both write this id, and readers join the two
// halves of a bar by it, so it must depend on nothing but the bar. Number 1 with r1 = 2 and c1 = 1
// gives {DB601A24-0001-0002-0001-355F1B512BB1}. The masks hold each group to four hex digits: r1 =
// 70000 is 0x11170 and is written as 1170.
std::string data_bar_id(const bkt_data_bar& bar)
{
    char id[64];
    std::snprintf(id, sizeof id, "{DB601A24-%04x-%04x-%04x-355F1B512BB1}", bar.number & 0xFFFF, bar.range.r1 & 0xFFFF,
                  bar.range.c1 & 0xFFFF);
    return id;
}

}  // namespace

// The first word selects the kind, and what follows is either the list itself or one or two
// bounds. The rule is stored after the last check, so a refused item leaves the sheet's list as it
// was.
int bkt_apply_validation(bkt_item& item)
{
    static const struct {
        const char* english;
        const char* japanese;
        const char* type;
    } kinds[] = {{"LIST", "リスト", "list"},   {"WHOLE", "整数", "whole"}, {"DECIMAL", "小数点数", "decimal"},
                 {"DATE", "日付", "date"}, {"TIME", "時刻", "time"}};
    bkt_validation v;
    int rc = target_range(item, v.range);
    if (rc != 0) {
        return rc;
    }
    std::string word, rest;
    bkt_split_word(item.value, word, rest);
    for (const auto& k : kinds) {
        if (bkt_same_word(k.english, word) || word == k.japanese) {
            v.type = k.type;
        }
    }
    // A known kind with nothing after it is refused like an unknown one, since a list or a first
    // bound is required.
    if (v.type.empty() || rest.empty()) {
        return bkt_fail(item.book, -3, 2200, {item.value});
    }
    if (v.type == "list") {
        if (rest.size() > MAX_LIST) {
            return bkt_fail(item.book, -9, 6, {rest.substr(0, 64)});
        }
        // The list is stored as a string literal of the formula language, where a quote inside is
        // doubled: a,"b" becomes "a,""b""". Without this the literal would end at the first inner
        // quote.
        std::string quoted;
        for (char c : rest) {
            quoted += c;
            if (c == '"') quoted += '"';
        }
        v.formula1 = "\"" + quoted + "\"";
    } else {
        // "WHOLE 1 10" gives formula1 = 1 and formula2 = 10. "WHOLE 5" leaves formula2 empty,
        // which bkt_validations_section takes as a lower limit alone.
        std::string low, high;
        bkt_split_word(rest, low, high);
        if (!bound(v.type, low, v.formula1) || (!high.empty() && !bound(v.type, high, v.formula2))) {
            return bkt_fail(item.book, -3, 2302, {rest});
        }
    }
    item.book->model->sheets[item.sheet].validations.push_back(std::move(v));
    return 0;
}

int bkt_apply_data_bar(bkt_item& item)
{
    bkt_data_bar bar;
    int rc = target_range(item, bar.range);
    if (rc != 0) {
        return rc;
    }
    // TRUE and する keep this default; for other values bkt_parse_color fills in the colour or the
    // item is refused.
    bar.color = bkt_color{-1, {0x63, 0x8E, 0xC6}};
    if (!bkt_same_word("TRUE", item.value) && item.value != "する" && bkt_parse_color(item.value, bar.color) != 0) {
        return bkt_fail(item.book, -3, 2401, {item.value});
    }
    if (bar.color.code == -2) {
        return 0;  // no colour: no bar
    }
    // The count runs through the whole book and starts at 1. It is raised after the no-colour
    // exit, so such items use up no number.
    bar.number = ++item.book->model->data_bar_count;
    item.book->model->sheets[item.sheet].data_bars.push_back(bar);
    return 0;
}

// The target must be a single cell. The kind word is optional: "COLUMN A1:A5" sets kind 1 and
// leaves "A1:A5" as the data, while a bare "A1:A5" is itself the first word and goes straight to
// the range parser.
int bkt_apply_sparkline(bkt_item& item)
{
    static const struct {
        const char* english;
        const char* japanese;
    } kinds[] = {{"LINE", "折れ線"}, {"COLUMN", "縦棒"}, {"WIN_LOSS", "勝敗"}};
    bkt_sparkline line;
    if (bkt_parse_cell(item.target, line.row, line.column) != 0) {
        return bkt_fail(item.book, -3, 2300, {item.target});
    }
    std::string word, rest;
    bkt_split_word(item.value, word, rest);
    for (int k = 0; k < 3; ++k) {
        if (bkt_same_word(kinds[k].english, word) || word == kinds[k].japanese) {
            // The index also selects the type text in bkt_sheet_extensions, so both lists must
            // keep the same order.
            line.kind = k;
            word = rest;
        }
    }
    if (bkt_parse_range(word, line.data) != 0) {
        return bkt_fail(item.book, -3, 2301, {item.value});
    }
    item.book->model->sheets[item.sheet].sparklines.push_back(line);
    return 0;
}

std::string bkt_conditional_formats(const bkt_sheet& sheet)
{
    std::string x;
    // Priorities start at 1 for each sheet and follow the order in which the bars were added; a
    // lower number ranks first.
    int priority = 0;
    for (const bkt_data_bar& bar : sheet.data_bars) {
        std::string ref = range_text(bar.range);
        x += "<conditionalFormatting sqref=\"" + ref + "\"><cfRule type=\"dataBar\" priority=\"" +
             std::to_string(++priority) + "\"><dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"" +
             bkt_color_argb(bar.color) +
             "\"/></dataBar><extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" "
             "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:id>" +
             data_bar_id(bar) + "</x14:id></ext></extLst></cfRule></conditionalFormatting>";
    }
    return x;
}

std::string bkt_validations_section(const bkt_sheet& sheet)
{
    if (sheet.validations.empty()) {
        return "";
    }
    std::string x = "<dataValidations count=\"" + std::to_string(sheet.validations.size()) + "\">";
    for (const bkt_validation& v : sheet.validations) {
        bool list = v.type == "list";
        x += "<dataValidation type=\"" + v.type + "\"";
        // With two bounds the operator is left out, because the format's default is "between". A
        // single bound needs the explicit operator, and a list uses none.
        if (!list && v.formula2.empty()) x += " operator=\"greaterThanOrEqual\"";
        x += " allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" sqref=\"" + range_text(v.range) +
             "\"><formula1>" + bkt_xml_escape(v.formula1, 1) + "</formula1>";
        if (!v.formula2.empty()) x += "<formula2>" + v.formula2 + "</formula2>";
        x += "</dataValidation>";
    }
    return x + "</dataValidations>";
}

std::string bkt_sheet_extensions(const bkt_sheet& sheet)
{
    // Without this exit a sheet with neither feature would get an empty extension list.
    if (sheet.data_bars.empty() && sheet.sparklines.empty()) {
        return "";
    }
    const char* x14 = " xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"";
    std::string x = "<extLst>";
    if (!sheet.data_bars.empty()) {
        x += std::string("<ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"") + x14 + "><x14:conditionalFormattings>";
        for (const bkt_data_bar& bar : sheet.data_bars) {
            x += "<x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
                 "<x14:cfRule type=\"dataBar\" id=\"" + data_bar_id(bar) +
                 "\"><x14:dataBar minLength=\"0\" maxLength=\"100\" gradient=\"0\"><x14:cfvo type=\"autoMin\"/>"
                 "<x14:cfvo type=\"autoMax\"/><x14:negativeFillColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF000000\"/>"
                 "</x14:dataBar></x14:cfRule><xm:sqref>" + range_text(bar.range) + "</xm:sqref></x14:conditionalFormatting>";
        }
        x += "</x14:conditionalFormattings></ext>";
    }
    if (!sheet.sparklines.empty()) {
        // Indexed by `kind`. Lines are the format's default type and need no attribute; win/loss
        // is called "stacked" there.
        static const char* const types[] = {"", " type=\"column\"", " type=\"stacked\""};
        // The sheet name is put in apostrophes below, so one inside it must be doubled: Q1's gives
        // 'Q1''s'!A1:A5.
        std::string quoted;
        for (char c : sheet.name) {
            quoted += c;
            if (c == '\'') quoted += '\'';
        }
        x += std::string("<ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\"") + x14 +
             "><x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">";
        // Type and colours belong to the group, so each sparkline gets a group of its own and can
        // differ in type from its neighbours.
        for (const bkt_sparkline& s : sheet.sparklines) {
            x += std::string("<x14:sparklineGroup displayEmptyCellsAs=\"gap\"") + types[s.kind] +
                 "><x14:colorSeries rgb=\"FF376092\"/><x14:colorNegative rgb=\"FFD00000\"/><x14:colorAxis rgb=\"FF000000\"/>"
                 "<x14:colorMarkers rgb=\"FFD00000\"/><x14:colorFirst rgb=\"FFD00000\"/><x14:colorLast rgb=\"FFD00000\"/>"
                 "<x14:colorHigh rgb=\"FFD00000\"/><x14:colorLow rgb=\"FFD00000\"/><x14:sparklines><x14:sparkline><xm:f>" +
                 bkt_xml_escape("'" + quoted + "'!" + range_text(s.data), 1) + "</xm:f><xm:sqref>" +
                 bkt_cell_text(s.row, s.column) + "</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>";
        }
        x += "</x14:sparklineGroups></ext>";
    }
    return x + "</extLst>";
}
