// Numbers of the drawing objects for one build: drawing parts per sheet, shape and
// relationship ids, media parts, and the sheets' relationship ids.
#include "pictures/file_kinds.h"
#include "workbook/hyperlinks.h"
#include "workbook/package_writer.h"

namespace {

constexpr int FIRST_SHAPE_ID = 3;

bool in_drawing_part(int kind)
{
    return kind != BKT_DRAW_BACKGROUND;
}

}  // namespace

// Two passes fill the plan. The first walks the drawings and gives each one an entry in
// written_sheet, shape_id and media, so these stay parallel to model.drawings. The second walks
// the sheets and numbers their parts.
void bkt_plan_drawings(bkt_package& package)
{
    const bkt_model& model = *package.book->model;
    const int sheets = static_cast<int>(model.sheets.size());
    bkt_drawing_plan plan;
    plan.sheet_drawing.assign(sheets, 0);
    // -1 marks no background because 0 is a valid drawing index, while the part numbers start at 1
    // and can use 0 for none.
    plan.background.assign(sheets, -1);
    std::vector<bool> has_drawing(sheets, false);
    int next_id = FIRST_SHAPE_ID;
    int next_media = 1;
    for (size_t i = 0; i < model.drawings.size(); ++i) {
        const bkt_drawing& d = model.drawings[i];
        int sheet = d.sheet >= 0 && d.sheet < sheets ? d.sheet : 0;
        // In a reversed package the index is mirrored: with 3 sheets, sheet 0 goes to position 2.
        int written = package.reversed ? sheets - 1 - sheet : sheet;
        plan.written_sheet.push_back(written);
        plan.shape_id.push_back(0);
        plan.media.push_back(0);
        if (d.kind == BKT_DRAW_PICTURE || d.kind == BKT_DRAW_BACKGROUND) {
            plan.media.back() = next_media++;
        }
        if (d.kind == BKT_DRAW_BACKGROUND) {
            // A second background on the same sheet replaces the first here, though both have
            // taken a media number.
            plan.background[written] = static_cast<int>(i);
            continue;
        }
        // A linked picture takes two numbers: its picture's relationship and its link's.
        plan.shape_id.back() = next_id;
        // A linked picture that gets 3 leaves 4 for its link, so the next drawing starts at 5.
        next_id += d.kind == BKT_DRAW_PICTURE && !d.link.empty() ? 2 : 1;
        has_drawing[written] = in_drawing_part(d.kind);
    }
    plan.sheet_comments.assign(sheets, 0);
    plan.sheet_vml.assign(sheets, 0);
    int comments = 0, vml = 0;
    // Part numbers run without gaps in sheet order: if only sheets 0 and 2 have drawings, they get
    // 1 and 2.
    for (int s = 0; s < sheets; ++s) {
        if (has_drawing[s]) {
            plan.sheet_drawing[s] = ++plan.drawing_parts;
        }
        const bkt_sheet& sheet = model.sheets[s];
        if (!sheet.comments.empty()) plan.sheet_comments[s] = ++comments;
        // Comments and controls share one VML number per sheet, so a sheet with both still
        // advances the counter once.
        if (!sheet.comments.empty() || !sheet.controls.empty()) plan.sheet_vml[s] = ++vml;
    }
    package.drawings = std::move(plan);
}

// Ids are handed out in a fixed order, and an absent part takes none. With ids.tables at 3 and two
// tables, the first part present gets 5.
bkt_sheet_rels bkt_plan_sheet_rels(const bkt_package& package, int sheet)
{
    const bkt_sheet& written = package.book->model->sheets[sheet];
    const bkt_sheet_rel_ids ids = bkt_sheet_rels_of(written);
    bkt_sheet_rels rels;
    rels.printer = ids.printer;
    // After the hyperlinks, the printer settings and the tables.
    int next = ids.tables + static_cast<int>(written.tables.size());
    const bkt_drawing_plan& plan = package.drawings;
    // The size checks let a sheet index beyond the plan's arrays come out with no id instead of
    // reading past their end.
    if (sheet < static_cast<int>(plan.background.size()) && plan.background[sheet] >= 0) {
        rels.background = next++;
    }
    if (sheet < static_cast<int>(plan.sheet_drawing.size()) && plan.sheet_drawing[sheet] > 0) {
        rels.drawing = next++;
    }
    if (sheet < static_cast<int>(plan.sheet_comments.size()) && plan.sheet_comments[sheet] > 0) {
        rels.comments = next++;
    }
    if (sheet < static_cast<int>(plan.sheet_vml.size()) && plan.sheet_vml[sheet] > 0) {
        rels.vml = next++;
    }
    if (!written.controls.empty()) {
        rels.controls = next;
    }
    return rels;
}

std::string bkt_image_content_types(const bkt_package& package)
{
    const bkt_model& model = *package.book->model;
    // The flags are indexed by kind, so QLN_KIND_WMF must remain the highest picture kind.
    bool used[QLN_KIND_WMF + 1] = {};
    for (const bkt_drawing& d : model.drawings) {
        if ((d.kind == BKT_DRAW_PICTURE || d.kind == BKT_DRAW_BACKGROUND) && qln_is_picture_kind(d.picture.kind)) {
            used[d.picture.kind] = true;
        }
    }
    if (!model.thumbnail.empty() && qln_is_picture_kind(model.thumbnail_kind)) {
        used[model.thumbnail_kind] = true;
    }
    std::string x;
    // Going through the kinds, not the drawings, declares an extension once however many pictures
    // use it.
    for (int kind : {QLN_KIND_BMP, QLN_KIND_JPEG, QLN_KIND_PNG, QLN_KIND_GIF, QLN_KIND_TIFF, QLN_KIND_WMF, QLN_KIND_EMF}) {
        if (used[kind]) {
            std::string extension = qln_picture_extension(kind);
            x += "<Default Extension=\"" + extension + "\" ContentType=\"image/" + extension + "\"/>";
        }
    }
    return x;
}

std::string bkt_drawing_content_types(const bkt_package& package)
{
    std::string x;
    for (int n = 1; n <= package.drawings.drawing_parts; ++n) {
        x += "<Override PartName=\"/xl/drawings/drawing" + std::to_string(n) +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>";
    }
    return x;
}
