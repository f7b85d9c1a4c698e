// Page headers and footers: the six section texts with their fonts, and the codes that
// print the path, file, sheet, page, page count, date and time.
#include "workbook/book_text.h"
#include "workbook/package_writer.h"
#include "workbook/property_functions.h"
#include "workbook/style_records.h"

#include <cstdio>
#include <cstring>

namespace {

// Counted in bytes of the stored string, not in characters, so Japanese text reaches the limit
// sooner.
constexpr size_t MAX_TEXT = 4000;

// The sections by the keyword's leading words, English and Japanese.
const struct {
    const char* english;
    const char* japanese;
} section_words[HF_COUNT] = {
    {"SHEET.HEADER.LEFT", "シート.ヘッダー.左"},   {"SHEET.HEADER.CENTER", "シート.ヘッダー.中央"},
    {"SHEET.HEADER.RIGHT", "シート.ヘッダー.右"},  {"SHEET.FOOTER.LEFT", "シート.フッター.左"},
    {"SHEET.FOOTER.CENTER", "シート.フッター.中央"}, {"SHEET.FOOTER.RIGHT", "シート.フッター.右"},
};

const struct {
    const char* english;
    const char* japanese;
    char code;
} field_codes[] = {
    {"&[PATH]", "&[パス]", 'Z'},        {"&[FILE_NAME]", "&[ファイル名]", 'F'}, {"&[SHEET_NAME]", "&[シート名]", 'A'},
    {"&[PAGE_NO]", "&[ページ番号]", 'P'}, {"&[PAGE_TOTAL]", "&[総ページ数]", 'N'}, {"&[DATE]", "&[日付]", 'D'},
    {"&[TIME]", "&[時刻]", 'T'},
};

// The section a keyword names: the longest section word it begins with.
int section_of(const std::string& keyword)
{
    int found = -1;
    size_t longest = 0;
    for (int i = 0; i < HF_COUNT; ++i) {
        for (const char* word : {section_words[i].english, section_words[i].japanese}) {
            size_t n = std::strlen(word);
            // The length is compared first, so that only keywords with at least as many bytes as
            // the section word are cut and compared. What follows the section word is ignored
            // here, which lets the text, colour, size, style and name keywords share this lookup.
            if (n > longest && keyword.size() >= n && bkt_same_word(word, std::string_view(keyword).substr(0, n))) {
                found = i;
                longest = n;
            }
        }
    }
    return found;
}

// The shared path of the apply functions below: it finds the section and sheet the item names and
// runs the edit on the stored section. An unknown section or a sheet index outside the model fails
// with -3 before the edit is called; otherwise the edit's own result is returned.
template <typename Edit>
int edit_section(bkt_item& item, Edit edit)
{
    int index = section_of(item.keyword);
    if (index < 0 || item.sheet < 0 || item.sheet >= static_cast<int>(item.book->model->sheets.size())) {
        return bkt_fail(item.book, -3, 2320, {item.keyword});
    }
    return edit(item.book->model->sheets[item.sheet].header_footer[index]);
}

// The section text with its codes; a lone "&" is doubled so it prints as itself.
std::string section_text(const std::string& text)
{
    // Copies the text and rewrites only what starts with "&": "R&D &[PAGE_NO]" becomes "R&&D &P".
    // The index moves past a whole field word at once, so its characters are not looked at again.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool matched = false;
        if (text[i] == '&') {
            for (const auto& f : field_codes) {
                for (const char* word : {f.english, f.japanese}) {
                    size_t n = std::strlen(word);
                    if (bkt_same_word(word, std::string_view(text).substr(i, n))) {
                        out += '&';
                        out += f.code;
                        i += n;
                        matched = true;
                        break;
                    }
                }
                if (matched) break;
            }
            if (!matched) {
                out += "&&";
                ++i;
            }
            continue;
        }
        out += text[i++];
    }
    return out;
}

// "&L", "&C" or "&R", the font part and the text.
std::string section(const bkt_model& model, const bkt_hf_section& s, char position)
{
    // The model must hold at least one font, as the first one supplies whatever the section leaves
    // unset. Unset means an empty name, a negative style, colour code -2 or a size of 0 or less.
    const bkt_font& base = model.fonts[0];
    std::string name = s.font_name.empty() ? bkt_font_written_name(base) : s.font_name;
    int style = s.style >= 0 ? s.style : base.style;
    bkt_color color = s.color.code != -2 ? s.color : base.color;
    // When the first font has no colour either, black is written, so the &K code below has a
    // value.
    if (color.code == -2) color = bkt_color{0, {0, 0, 0}};
    // Drops the two leading alpha digits, as &K takes RRGGBB.
    std::string rgb = bkt_color_argb(color).substr(2);
    bool bold = style & 0x02, italic = style & 0x01;
    // The style words are the Japanese ones: bold and italic together give "太字 斜体", italic alone
    // "斜体", and neither "標準".
    const char* bold_part = bold ? "太字" : italic ? "" : "標準";
    const char* italic_part = italic ? (bold ? " 斜体" : "斜体") : "";
    char font[512];
    // The size is cut to a whole number, so 10.5 is written as 10. The colour code stands between
    // the size and the text on purpose: a text starting with a digit, such as "2024", would
    // otherwise be read as part of the size.
    std::snprintf(font, sizeof font, "%s&\"%s,%s%s\"&%d&K%s", (style & 0x04) ? "&U" : "", name.c_str(), bold_part,
                  italic_part, static_cast<int>(s.size > 0 ? s.size : base.size), rgb.c_str());
    return std::string("&") + position + font + section_text(s.text);
}

}  // namespace

int bkt_check_hf_text(bkt_item& item)
{
    return item.value.size() > MAX_TEXT ? bkt_fail(item.book, -9, 6, {item.value.substr(0, 64)}) : 0;
}

int bkt_apply_hf_text(bkt_item& item)
{
    // The text is kept as the user wrote it; field words and lone "&" are translated only when the
    // section is written.
    return edit_section(item, [&](bkt_hf_section& s) { return s.text = item.value, 0; });
}

int bkt_apply_hf_font_color(bkt_item& item)
{
    return edit_section(item, [&](bkt_hf_section& s) { return bkt_parse_color(item.value, s.color), 0; });
}

int bkt_apply_hf_font_size(bkt_item& item)
{
    return edit_section(item, [&](bkt_hf_section& s) {
        // Zero and below are refused because a stored size that is not positive means "use the
        // first font's size".
        if (item.dvalue <= 0) {
            return bkt_fail(item.book, -3, 2403, {item.value});
        }
        s.size = item.dvalue;
        return 0;
    });
}

int bkt_apply_hf_font_style(bkt_item& item)
{
    return edit_section(item, [&](bkt_hf_section& s) {
        // Parsed into a local first, so a bad value leaves the section's earlier style in place.
        unsigned char style;
        if (bkt_parse_font_style(item.value, style) != 0) {
            return bkt_fail(item.book, -3, 2403, {item.value});
        }
        s.style = style;
        return 0;
    });
}

int bkt_apply_hf_font_name(bkt_item& item)
{
    return edit_section(item, [&](bkt_hf_section& s) {
        bkt_font font;
        if (bkt_parse_font_name(item.value, font) != 0) {
            return bkt_fail(item.book, -3, 2403, {item.value});
        }
        // Stored in the same written form that is used for the first font's name, so both can go
        // into the font code unchanged.
        s.font_name = bkt_font_written_name(font);
        return 0;
    });
}

std::string bkt_header_footer_section(const bkt_model& model, const bkt_sheet& sheet)
{
    static const char positions[] = {'L', 'C', 'R'};
    std::string parts[2];
    for (int i = 0; i < HF_COUNT; ++i) {
        const bkt_hf_section& s = sheet.header_footer[i];
        // A section with font settings but no text writes nothing.
        if (!s.text.empty()) {
            // Relies on the section order left, centre, right, header before footer: index 4 gives
            // 4 / 3 = 1, the footer, and 4 % 3 = 1, 'C'.
            parts[i / 3] += section(model, s, positions[i % 3]);
        }
    }
    if (parts[0].empty() && parts[1].empty()) {
        return "";
    }
    std::string x = "<headerFooter>";
    // The whole string is escaped after the codes are in place, since their own "&" and the quotes
    // round the font name must survive as XML text. The header has to come before the footer in
    // this element.
    if (!parts[0].empty()) x += "<oddHeader>" + bkt_xml_escape(parts[0], 2) + "</oddHeader>";
    if (!parts[1].empty()) x += "<oddFooter>" + bkt_xml_escape(parts[1], 2) + "</oddFooter>";
    return x + "</headerFooter>";
}
