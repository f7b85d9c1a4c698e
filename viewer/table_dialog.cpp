/*
 * Builds the fixed-size table selection dialog and fills its list from the catalogue. row_map_
 * grows and is cleared together with the list, so a shown row leads back to its catalogue index
 * even when a filter hides others. Typing in the filter rebuilds both; a click records the choice,
 * while a double click or OK also ends the dialog, after which run() returns the result. The
 * catalogue is held by pointer and must outlive the dialog.
 */
#include "viewer/table_dialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/console_text.h"
#include "viewer/message_boxes.h"
#include "viewer/viewer_text.h"

namespace {

// The dialog is laid out in dialog units of its 9-point font: 1.5 pixels each way.
QRect units(int x, int y, int w, int h)
{
    // Whole-number division drops the half pixel: 15 units give 22 pixels, 316 give 474.
    auto px = [](int u) { return u * 3 / 2; };
    return QRect(px(x), px(y), px(w), px(h));
}

// ASCII letters in upper case, everything else as it is.
QString upper_ascii(QString text)
{
    for (QChar& c : text) {
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

// The filter holds at most 79 bytes of Shift-JIS text.
QString within_filter_limit(const QString& text)
{
    // The size is measured after conversion because a kanji takes two bytes: 40 of them make 80
    // bytes, so the last is cut and 78 remain.
    QString kept = text;
    while (!kept.isEmpty() && utf8_to_sjis(kept.toStdString()).size() > 79) kept.chop(1);
    return kept;
}

}  // namespace

table_dialog::table_dialog(const catalogue* cat, QWidget* parent) : QDialog(parent), cat_(cat)
{
    setObjectName("TABLEDLG");
    setWindowTitle(ui_text("Quillon Studio テーブル選択"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The font has to be set before the row height is taken from fontMetrics() further down.
    QFont font("ＭＳ Ｐゴシック");
    font.setPointSize(9);
    setFont(font);
    setFixedSize(units(0, 0, 316, 265).size());

    auto* label = new QLabel(ui_text("表示テーブル"), this);
    label->setGeometry(units(72, 18, 100, 12));
    filter_ = new QLineEdit(this);
    filter_->setObjectName("control_401");
    filter_->setGeometry(units(118, 15, 137, 14));
    list_ = new QTableWidget(0, 3, this);
    list_->setObjectName("control_1001");
    list_->setGeometry(units(15, 35, 290, 190));
    list_->setHorizontalHeaderLabels({ui_text("スキーマ"), ui_text("テーブル"), ui_text("件数")});
    list_->setColumnWidth(0, 180);
    list_->setColumnWidth(1, 240);
    list_->setColumnWidth(2, 68);
    list_->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);  // list-view rows
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* cancel = new QPushButton(ui_text("ｷｬﾝｾﾙ"), this);
    cancel->setGeometry(units(215, 240, 40, 16));
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("button_ok");
    ok->setGeometry(units(265, 240, 40, 16));
    // Enter presses this button, also from the filter field; with no row selected choose_current()
    // then leaves the dialog open.
    ok->setDefault(true);

    // textEdited reports the user's typing only, so the setText() below does not call this handler
    // again.
    connect(filter_, &QLineEdit::textEdited, this, [this](const QString& t) {
        QString kept = within_filter_limit(t);
        if (kept != t) filter_->setText(kept);
        fill(upper_ascii(kept));
    });
    // A single click only records the row. chosen_ can therefore be set when the user cancels, and
    // chosen() counts only after DIALOG_OK.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (row >= 0 && row < static_cast<int>(row_map_.size())) chosen_ = row_map_[row];
    });
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < 0 || row >= static_cast<int>(row_map_.size())) return;
        chosen_ = row_map_[row];
        result_ = DIALOG_OK;
        accept();
    });
    connect(ok, &QPushButton::clicked, this, [this] { choose_current(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        result_ = DIALOG_CANCEL;
        reject();
    });

    // The first filling shows partitions without an owner, as the catalogue lists them.
    for (int i = 0; i < cat_->entry_ct; ++i) add_row(i, false);
}

// Appends one catalogue entry to the list and its index to row_map_; the two must stay the same
// length. Without with_owner, partitions and subpartitions get an empty schema cell.
void table_dialog::add_row(int index, bool with_owner)
{
    const catalogue_entry& e = cat_->entries[index];
    bool piece = e.kind == CAT_PARTITION || e.kind == CAT_SUBPARTITION;
    int row = list_->rowCount();
    // The row has to exist before setItem() can place cells in it.
    list_->insertRow(row);
    list_->setItem(row, 0, new QTableWidgetItem(with_owner || !piece ? sjis_text(e.owner) : QString()));
    list_->setItem(row, 1, new QTableWidgetItem(sjis_text(e.name)));
    auto* rows = new QTableWidgetItem(QString::number(static_cast<qulonglong>(e.rows)));
    rows->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list_->setItem(row, 2, rows);
    row_map_.push_back(index);
}

// Rebuilds the list with the entries whose name starts with `filter`, which must already be in
// upper case because the names are raised before comparing. An empty filter matches every entry,
// and partitions now show their owner.
void table_dialog::fill(const QString& filter)
{
    list_->setRowCount(0);
    row_map_.clear();
    for (int i = 0; i < cat_->entry_ct; ++i) {
        if (upper_ascii(sjis_text(cat_->entries[i].name)).startsWith(filter)) add_row(i, true);
    }
}

void table_dialog::choose_current()
{
    int row = list_->currentRow();
    // The current row and the selection are separate in Qt, so a current row alone is not taken as
    // a choice.
    if (list_->selectionModel()->selectedRows().isEmpty() || row < 0 || row >= static_cast<int>(row_map_.size())) {
        return;
    }
    chosen_ = row_map_[row];
    result_ = DIALOG_OK;
    accept();
}

void table_dialog::closeEvent(QCloseEvent* event)
{
    // Tells closing the window apart from the Cancel button; the base class then ends the dialog.
    result_ = DIALOG_CLOSED;
    QDialog::closeEvent(event);
}

int table_dialog::run()
{
    // Cleared on each run so that an earlier choice cannot show through; Cancel is what remains
    // when nothing else sets a result.
    result_ = DIALOG_CANCEL;
    chosen_ = -1;
    exec();
    return result_;
}
