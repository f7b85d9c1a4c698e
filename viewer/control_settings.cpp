/*
 * Translates between option values and control states in both directions. Small helpers look each
 * control up by id and cope with one that is missing. The lists are tied to the options by item
 * position alone, so the items, the positions chosen when showing and the values read back must
 * change together. fill_lists has to run before settings_to_controls, which can select only items
 * that exist.
 */
#include "viewer/control_settings.h"

#include <QAbstractButton>
#include <QComboBox>

#include "viewer/main_window_tables.h"
#include "viewer/viewer_text.h"

namespace {

// qobject_cast gives null for a missing control or one of another class, so the callers test the
// result.
QAbstractButton* button(const WindowSpec* form, int id) { return qobject_cast<QAbstractButton*>(qln_control(form, id)); }

QComboBox* list(const WindowSpec* form, int id) { return qobject_cast<QComboBox*>(qln_control(form, id)); }

void check(const WindowSpec* form, int id, bool on)
{
    if (QAbstractButton* b = button(form, id)) b->setChecked(on);
}

bool checked(const WindowSpec* form, int id)
{
    QAbstractButton* b = button(form, id);
    return b != nullptr && b->isChecked();
}

void select(const WindowSpec* form, int id, int item)
{
    if (QComboBox* box = list(form, id)) box->setCurrentIndex(item);
}

int selected(const WindowSpec* form, int id)
{
    QComboBox* box = list(form, id);
    // -1 stands for a missing list as well as for one with nothing selected; controls_to_settings
    // then keeps the old option.
    return box != nullptr ? box->currentIndex() : -1;
}

int limit_item(long long max_rows)
{
    // A limit between two steps goes to the next larger one: 50000 shows item 1 and is read back
    // as 100000. Zero, negative numbers and anything above 1000000 show the unlimited item.
    if (max_rows <= 0) return 3;
    if (max_rows <= 10000) return 0;
    if (max_rows <= 100000) return 1;
    if (max_rows <= 1000000) return 2;
    return 3;
}

int flag(bool yes) { return yes ? FLAG_YES : FLAG_NO; }

}  // namespace

void fill_lists(const WindowSpec* form)
{
    auto fill = [form](int id, const QStringList& items) {
        // addItems appends, so a second call would list every item twice.
        if (QComboBox* box = list(form, id)) box->addItems(items);
    };
    fill(ID_THUMBNAIL_SIZE, {ui_text("小"), ui_text("中"), ui_text("大")});
    fill(ID_ROW_LIMIT, {ui_text("1万件"), ui_text("10万件"), ui_text("100万件"), ui_text("無制限(CSV)")});
    fill(ID_DATE_FORMAT, {"YYYY/MM/DD", "YYYY/MM/DD HH:MI:SS"});
}

void settings_to_controls(const option* opt, const WindowSpec* form)
{
    // Any mode other than the two tested here shows as the first-table choice.
    int table = opt->out_mode == OUT_MODE_TABLE ? ID_CHOOSE_TABLE
                : opt->out_mode == OUT_MODE_ALL ? ID_ALL_TABLES
                                                : ID_FIRST_TABLE;
    check(form, table, true);
    check(form, opt->out_method == OUT_METHOD_EXCEL ? ID_EXCEL : ID_CSV, true);
    check(form, ID_THUMBNAIL, opt->is_thumbnail == FLAG_YES);
    check(form, ID_HEADER_ROW, opt->is_header == FLAG_YES);
    check(form, ID_TYPE_ROW, opt->is_type_row == FLAG_YES);
    check(form, ID_OPEN_RESULT, opt->is_launch_excel == FLAG_YES);
    check(form, ID_ALL_UNLIMITED, false);
    // Sizes other than 0 and 1 show as the third item.
    select(form, ID_THUMBNAIL_SIZE, opt->thumbnail_size == 0 ? 0 : opt->thumbnail_size == 1 ? 1 : 2);
    select(form, ID_ROW_LIMIT, limit_item(opt->max_rows));
    select(form, ID_DATE_FORMAT, opt->date_format == 0 ? 0 : 1);
}

void controls_to_settings(const WindowSpec* form, option* opt)
{
    // Each mode is written only when its button is checked; with none checked the option keeps its
    // value.
    if (checked(form, ID_FIRST_TABLE)) opt->out_mode = OUT_MODE_FIRST;
    if (checked(form, ID_CHOOSE_TABLE)) opt->out_mode = OUT_MODE_TABLE;
    if (checked(form, ID_ALL_TABLES)) opt->out_mode = OUT_MODE_ALL;
    if (checked(form, ID_EXCEL)) opt->out_method = OUT_METHOD_EXCEL;
    if (checked(form, ID_CSV)) opt->out_method = OUT_METHOD_TEXT;
    // A missing check box reads as unchecked, so the option becomes FLAG_NO.
    opt->is_thumbnail = flag(checked(form, ID_THUMBNAIL));
    opt->is_header = flag(checked(form, ID_HEADER_ROW));
    opt->is_type_row = flag(checked(form, ID_TYPE_ROW));
    opt->is_launch_excel = flag(checked(form, ID_OPEN_RESULT));
    opt->is_all_unlimited = flag(checked(form, ID_ALL_UNLIMITED));
    int size = selected(form, ID_THUMBNAIL_SIZE);
    if (size >= 0) opt->thumbnail_size = size;
    // In the order of the items of ID_ROW_LIMIT; -1 is the unlimited one, which limit_item maps
    // back to item 3.
    static const long long limits[] = {10000, 100000, 1000000, -1};
    int limit = selected(form, ID_ROW_LIMIT);
    if (limit >= 0 && limit < 4) opt->max_rows = limits[limit];
    int date = selected(form, ID_DATE_FORMAT);
    // The second item is stored as 2, so a format of 1 shows the same item but comes back as 2.
    if (date >= 0) opt->date_format = date == 0 ? 0 : 2;
}
