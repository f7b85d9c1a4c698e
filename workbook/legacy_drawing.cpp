// .COMMENT and .CONTROL, and the parts they need. Comments and form controls are drawn by
// the VML drawing of their sheet, which holds one shape for each.
#include "workbook/legacy_drawing.h"

#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/format_targets.h"
#include "workbook/package_writer.h"
#include "workbook/property_functions.h"

#include <cstring>

namespace {

// The comments part starts with this text, while the control properties part takes
// BKT_XML_DECLARATION.
constexpr char DECLARATION[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

// The rows must stand in the order of the bkt_control_kind values. bkt_apply_control() searches
// the table by word, but bkt_vml_xml() and bkt_control_xml() index it with the kind itself, so a
// row out of place would give a control the object type of another.
const struct {
    bkt_control_kind kind;
    const char* english;
    const char* japanese;
    const char* object;      // the VML ClientData and control properties type
} control_kinds[] = {
    {CONTROL_RADIO, "RADIO", "オプションボタン", "Radio"},  {CONTROL_SPIN, "SPIN", "スピンボタン", "Spin"},
    {CONTROL_SCROLL, "SCROLL", "スクロールバー", "Scroll"}, {CONTROL_DROP, "DROP", "コンボボックス", "Drop"},
    {CONTROL_LIST, "LIST", "リストボックス", "List"},       {CONTROL_GROUP, "GBOX", "グループボックス", "GBox"},
};

// The VML anchor of a range: left column, offset, top row, offset, right column,
// offset, bottom row, offset.
std::string anchor(const bkt_range& r)
{
    // A range includes its last row and column, while the anchor names the cell at whose top left
    // corner the shape ends, so 1 is added to both. Rows 1 to 2 and columns 1 to 2 give "1, 0, 1,
    // 0, 3, 0, 3, 0".
    return std::to_string(r.c1) + ", 0, " + std::to_string(r.r1) + ", 0, " + std::to_string(r.c2 + 1) + ", 0, " +
           std::to_string(r.r2 + 1) + ", 0";
}

std::string absolute_range(const bkt_range& r)
{
    // Rows are held from 0 and written from 1: rows 0 to 4 come out as $1 to $5.
    return "$" + bkt_column_letters(r.c1) + "$" + std::to_string(r.r1 + 1) + ":$" + bkt_column_letters(r.c2) + "$" +
           std::to_string(r.r2 + 1);
}

std::string run(bool bold, const std::string& text)
{
    // Without xml:space="preserve" a reader may drop blanks and line breaks at the ends of the
    // text. The body run of a comment starts with a line break, so it takes this form whatever its
    // text is.
    std::string t = text.find_first_of(" \n") != std::string::npos ? "<t xml:space=\"preserve\">" : "<t>";
    return std::string("<r><rPr>") + (bold ? "<b/>" : "") +
           "<sz val=\"9\"/><color indexed=\"81\"/><rFont val=\"ＭＳ Ｐゴシック\"/><family val=\"3\"/><charset val=\"128\"/>"
           "</rPr>" + t + bkt_xml_escape(text, 2) + "</t></r>";
}

}  // namespace

// Nothing in the model changes until the target has been read as a cell, so a bad target leaves
// the sheet's comments as they were.
int bkt_apply_comment(bkt_item& item)
{
    bkt_comment comment;
    if (bkt_parse_cell(item.target, comment.row, comment.column) != 0) {
        return bkt_fail(item.book, -3, 2300, {item.target});
    }
    // Line breaks are written as in cell values: a backslash and "n".
    for (size_t i = 0; i < item.value.size(); ++i) {
        // A doubled backslash stands for one, which lets a text hold a literal backslash before an
        // "n": the four characters a\\n become a\n with no line break. A backslash before another
        // character, or at the very end, is kept as it is.
        if (item.value[i] == '\\' && i + 1 < item.value.size() && (item.value[i + 1] == 'n' || item.value[i + 1] == '\\')) {
            comment.text += item.value[++i] == 'n' ? '\n' : '\\';
        } else {
            comment.text += item.value[i];
        }
    }
    auto& comments = item.book->model->sheets[item.sheet].comments;
    for (bkt_comment& old : comments) {
        if (old.row == comment.row && old.column == comment.column) {
            // The replaced comment keeps its place in the list. Shape ids follow list order, so a
            // new text moves neither its own id nor those of later shapes.
            old.text = std::move(comment.text);  // one comment per cell
            return 0;
        }
    }
    comments.push_back(std::move(comment));
    return 0;
}

// The value is a kind word followed by an optional rest. For the drop and list kinds the rest is
// the range that supplies their items; for the others it is the caption.
int bkt_apply_control(bkt_item& item)
{
    bkt_control control;
    int rc = bkt_object_target(item, control.anchor);
    if (rc != 0) {
        return rc;
    }
    std::string word, rest;
    bkt_split_word(item.value, word, rest);
    bool known = false;
    for (const auto& k : control_kinds) {
        if (bkt_same_word(k.english, word) || word == k.japanese) {
            control.kind = k.kind;
            known = true;
        }
    }
    if (!known) {
        return bkt_fail(item.book, -3, 2200, {item.value});
    }
    if (control.kind == CONTROL_DROP || control.kind == CONTROL_LIST) {
        // An empty rest is accepted and leaves has_input unset, so neither the VML nor the
        // properties part names an input range.
        if (!rest.empty()) {
            if (bkt_parse_range(rest, control.input) != 0) {
                return bkt_fail(item.book, -3, 2301, {rest});
            }
            control.has_input = true;
        }
    } else {
        control.text = rest;
    }
    // The number counts through the whole book, not the sheet, because it names the ctrlProp part.
    // It is taken only after every check has passed, so a refused control leaves no gap in the
    // numbering.
    control.number = ++item.book->model->control_count;
    item.book->model->sheets[item.sheet].controls.push_back(std::move(control));
    return 0;
}

// The creator of the book is the one author, at index 0, so each comment carries authorId 0. Its
// name also opens the note as a bold line of its own, and the comment text follows on the next
// line.
std::string bkt_comments_xml(const XLS_BOOK* book, const bkt_sheet& sheet)
{
    std::string author = book->creator;
    std::string x = DECLARATION;
    x += "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors><author>" +
         bkt_xml_escape(author, 1) + "</author></authors><commentList>";
    for (const bkt_comment& c : sheet.comments) {
        x += "<comment ref=\"" + bkt_cell_text(c.row, c.column) + "\" authorId=\"0\"><text>" + run(true, author + ":") +
             run(false, "\n" + c.text) + "</text></comment>";
    }
    return x + "</commentList></comments>";
}

int bkt_control_shape_id(const bkt_sheet& sheet, size_t control, int number)
{
    // This has to repeat the counting in bkt_vml_xml(), where the comments take the first ids and
    // the controls follow. In drawing 2 with three comments, the comments have 2049 to 2051 and
    // the control at index 1 has 2048 + 1 + 3 + 1 = 2053. A change to the order or start of one
    // must be made in both.
    return 1024 * number + 1 + static_cast<int>(sheet.comments.size() + control);
}

std::string bkt_vml_xml(const bkt_sheet& sheet, int number)
{
    std::string x =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" + std::to_string(number) +
        "\"/></o:shapelayout>"
        "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
        "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    // Ids are incremented before use, so the first shape gets 1024 * number + 1. The idmap above
    // claims the same block of ids for this drawing.
    int id = 1024 * number;
    // A comment in row 5 gets a box over rows 4 to 7. In row 0 there is no row above, so the box
    // stays at rows 0 to 3.
    for (const bkt_comment& c : sheet.comments) {
        // The note box opens beside its cell, two columns wide and four rows high.
        bkt_range box{std::max(0, c.row - 1), c.column + 1, std::max(0, c.row - 1) + 3, c.column + 2};
        ++id;
        // The z-index is the shape's position within the drawing, from 1 on, and goes on counting
        // into the controls. The Row and Column elements tie the note to its cell and count from
        // 0, unlike the cell reference in the comments part.
        x += "<v:shape id=\"_x0000_s" + std::to_string(id) +
             "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;"
             "height:59.25pt;z-index:" + std::to_string(id - 1024 * number) +
             ";visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
             "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/>"
             "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
             "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>" + anchor(box) +
             "</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + std::to_string(c.row) + "</x:Row><x:Column>" +
             std::to_string(c.column) + "</x:Column></x:ClientData></v:shape>";
    }
    // The control shapes below refer to this type by its id, so it has to be present as soon as
    // the sheet has one control.
    if (!sheet.controls.empty()) {
        x += "<v:shapetype id=\"_x0000_t201\" coordsize=\"21600,21600\" o:spt=\"201\" path=\"m,l,21600r21600,l21600,xe\">"
             "<v:stroke joinstyle=\"miter\"/><v:path shadowok=\"f\" o:extrusionok=\"f\" strokeok=\"f\" fillok=\"f\" "
             "o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" shapetype=\"t\"/></v:shapetype>";
    }
    for (const bkt_control& c : sheet.controls) {
        const char* object = control_kinds[c.kind].object;
        ++id;
        x += "<v:shape id=\"_x0000_s" + std::to_string(id) + "\" type=\"#_x0000_t201\" style=\"position:absolute;"
             "z-index:" + std::to_string(id - 1024 * number) + "\" filled=\"f\" stroked=\"f\" o:insetmode=\"auto\">";
        if (!c.text.empty()) {
            x += "<v:textbox><div style=\"text-align:left\"><font face=\"ＭＳ Ｐゴシック\" size=\"220\" color=\"#000000\">" +
                 bkt_xml_escape(c.text, 1) + "</font></div></v:textbox>";
        }
        x += std::string("<x:ClientData ObjectType=\"") + object + "\"><x:Anchor>" + anchor(c.anchor) +
             "</x:Anchor><x:AutoFill>False</x:AutoFill>";
        if (c.has_input) x += "<x:FmlaRange>" + absolute_range(c.input) + "</x:FmlaRange>";
        x += "</x:ClientData></v:shape>";
    }
    return x + "</xml>";
}

std::string bkt_control_xml(const bkt_sheet&, const bkt_control& c)
{
    std::string x = BKT_XML_DECLARATION;
    x += std::string("<formControlPr xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" objectType=\"") +
         control_kinds[c.kind].object + "\"";
    // Each kind gets just the attributes that apply to it. A drop control with the input range
    // A1:A5 ends as objectType="Drop" dx="16" fmlaRange="$A$1:$A$5" sel="0" dropLines="8".
    if (c.kind == CONTROL_SPIN || c.kind == CONTROL_SCROLL) x += " max=\"100\" page=\"10\" dx=\"16\"";
    if (c.kind == CONTROL_DROP || c.kind == CONTROL_LIST) {
        x += " dx=\"16\"";
        if (c.has_input) x += " fmlaRange=\"" + absolute_range(c.input) + "\"";
        if (c.kind == CONTROL_DROP) x += " sel=\"0\" dropLines=\"8\"";
    }
    if (c.kind == CONTROL_RADIO || c.kind == CONTROL_GROUP) x += " noThreeD=\"1\"";
    return x + "/>";
}
