/*
 * Describes the main window as data: size, colours, resource names and a row for each control go
 * into the form, while the menu, accelerators and pictures are registered under the names and ids
 * the form refers to. A name therefore has to be the same in both places. Nothing is created here;
 * open_main_window adds the procedure and owner and then has the window made from the form.
 */
#include "viewer/main_window_tables.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>

// The pictures are compiled into the library; a static library needs them named once.
static void load_pictures() { Q_INIT_RESOURCE(quillon); }

namespace {

// Fills one slot of form->controls. The index is not checked against the array's size, and a
// caption too long for its field is cut to fit.
void control(WindowSpec* form, int index, int kind, int id, int x, int y, int w, int h, const char* caption,
             int style = 0)
{
    ControlSpec& c = form->controls[index];
    c.kind = kind;
    c.id = id;
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    std::snprintf(c.caption, sizeof c.caption, "%s", caption);
    c.style = style;
}

void register_resources()
{
    // The command ids given here come back through quillon_window::command, which needs a case for
    // each of them.
    qln_register_menu("QLV_DIALOG_01", {
                                           {true, 0, "ファイル"},
                                           {false, CMD_EXIT, "終了(&X)"},
                                           {false, 0, nullptr},
                                           {false, CMD_DEFINITIONS, "テーブル定義表示(&V)"},
                                           {true, 0, "ヘルプ(&H)"},
                                           {false, CMD_ABOUT, "バージョン情報(&A)\t\tCtrl+A"},
                                       });
    qln_register_accelerators("QLV_ACCEL", {{'X', CMD_EXIT}, {'A', CMD_ABOUT}});
    // Has to come before the pictures are used, since the ":/quillon/" paths lead into the
    // compiled-in resources.
    load_pictures();
    qln_register_picture(ICON_QUILLON, ":/quillon/quillon.png");
    qln_register_picture(BITMAP_BANNER, ":/quillon/banner.png");
}

}  // namespace

void main_window_tables(WindowSpec* form)
{
    // Clears whatever the caller had set and leaves unused control slots zero. WindowSpec has to
    // stay plain data for this.
    std::memset(form, 0, sizeof *form);
    register_resources();
    form->icon = ICON_QUILLON;
    form->width = 615;
    form->height = 310;
    form->font_height = 12;
    form->show_command = 1;
    std::strcpy(form->menu_name, "QLV_DIALOG_01");
    std::strcpy(form->accelerator_name, "QLV_ACCEL");
    std::strcpy(form->class_name, "QLV_MAIN");
    std::strcpy(form->title, "Quillon");
    form->red = 255;
    form->green = 144;
    form->blue = 144;
    form->bitmaps[0] = {BITMAP_BANNER, 370, 40, 200, 100};

    // Counts the slots, so a row can be added or moved without renumbering the others.
    int i = 0;
    control(form, i++, CTL_PUSH_BUTTON, ID_CANCEL, 490, 210, 90, 26, "キャンセル");
    control(form, i++, CTL_GROUP_BOX, 0, 10, 40, 130, 88, "表示テーブル");
    // STYLE_GROUP stands on the first radio of each set: the three table choices here, Excel and
    // CSV below.
    control(form, i++, CTL_RADIO, ID_FIRST_TABLE, 15, 57, 120, 16, "最初のテーブル", STYLE_GROUP);
    control(form, i++, CTL_RADIO, ID_CHOOSE_TABLE, 15, 80, 120, 16, "テーブルを選択");
    control(form, i++, CTL_RADIO, ID_ALL_TABLES, 15, 103, 120, 16, "全テーブル100件");
    control(form, i++, CTL_GROUP_BOX, 99999, 370, 88, 110, 43, "出力ファイル形式");
    control(form, i++, CTL_RADIO, ID_EXCEL, 375, 108, 50, 16, "Excel", STYLE_GROUP);
    control(form, i++, CTL_RADIO, ID_CSV, 430, 108, 40, 16, "CSV");
    control(form, i++, CTL_CHECK_BOX, ID_THUMBNAIL, 150, 105, 180, 16, "CLOB/BLOBサムネイル出力");
    control(form, i++, CTL_CHECK_BOX, ID_HEADER_ROW, 150, 55, 180, 16, "カラム名行出力");
    control(form, i++, CTL_CHECK_BOX, ID_TYPE_ROW, 150, 80, 180, 16, "カラムデータ型行出力");
    control(form, i++, CTL_CHECK_BOX, ID_OPEN_RESULT, 490, 107, 80, 16, "Excel起動");
    control(form, i++, CTL_CHECK_BOX, ID_ALL_UNLIMITED, 15, 137, 130, 16, "全テーブル制限解除");
    // The labels of the three combo boxes are painted by quillon_window::paint_client at fixed
    // positions, 3 below the top of each box (138 for this one at 135), so a box and its label
    // have to be moved together.
    control(form, i++, CTL_COMBO_BOX, ID_THUMBNAIL_SIZE, 290, 135, 60, 100, "サムネイル画像サイズ");
    control(form, i++, CTL_COMBO_BOX, ID_ROW_LIMIT, 480, 165, 100, 100, "出力件数制限");
    control(form, i++, CTL_COMBO_BOX, ID_DATE_FORMAT, 200, 165, 150, 100, "DATE型");
    control(form, i++, CTL_EDIT, ID_HINT, 10, 210, 360, 20,
            "ダンプファイル(～.dmp)をドラッグアンドドロップしてください。", STYLE_READ_ONLY);
    control(form, i++, CTL_PROGRESS_BAR, ID_PROGRESS, 10, 10, 570, 15, "");
}
