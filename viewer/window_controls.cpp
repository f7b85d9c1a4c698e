// Creates the controls of a WindowSpec's control list, kind by kind.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <vector>

#include "core/codes.h"
#include "viewer/window_tables.h"
#include "viewer/viewer_text.h"

namespace {

// Remembers an inserted item with its level, so that tree_entry can find the parent of a later,
// deeper entry.
struct tree_item {
    int level;
    QTreeWidgetItem* item;
};

// What the walk over the list carries from one entry to the next.
struct control_walk {
    WindowSpec* form = nullptr;
    QWidget* parent = nullptr;
    // The group the next radio button joins; null until the first radio button of the walk.
    QButtonGroup* radios = nullptr;
    // The latest tab control. Page entries name no tab control, so they go to this one and must
    // follow it in the list.
    QTabWidget* tabs = nullptr;
    QTreeWidget* tree = nullptr;
    std::vector<tree_item> items;  // inserted since the last tree view
    // The last widget the walk created. radio and up_down look at its type, so the order of the
    // list is part of its meaning.
    QWidget* previous = nullptr;
};

QString caption(const ControlSpec& c) { return ui_text(c.caption); }

QWidget* push_button(control_walk& w, const ControlSpec& c)
{
    auto* b = new QPushButton(caption(c), w.parent);
    b->setDefault((c.style & STYLE_DEFAULT_BUTTON) != 0);
    qln_window* window = w.form->window;
    int id = c.id;
    // The lambda holds a copy of the id, not the entry. With the window as context object, Qt
    // drops the connection when the window goes. Without a window the button is made but sends no
    // command.
    if (window != nullptr) QObject::connect(b, &QPushButton::clicked, window, [window, id] { window->command(id); });
    return b;
}

QWidget* radio(control_walk& w, const ControlSpec& c)
{
    auto* r = new QRadioButton(caption(c), w.parent);
    bool after_radio = qobject_cast<QRadioButton*>(w.previous) != nullptr;
    // A run of radio buttons shares one exclusive group until STYLE_GROUP or a widget of another
    // kind ends it. For radio, radio, check box, radio, the last button starts a second group, so
    // choosing it leaves the first two alone.
    if (w.radios == nullptr || (c.style & STYLE_GROUP) != 0 || !after_radio) {
        w.radios = new QButtonGroup(w.parent);
        w.radios->setExclusive(true);
    }
    // The control id doubles as the button's id in the group, so the group's checkedId() gives a
    // control id.
    w.radios->addButton(r, c.id);
    return r;
}

QWidget* combo(control_walk& w, const ControlSpec& c)
{
    auto* box = new QComboBox(w.parent);
    box->setAccessibleName(caption(c));  // the label is painted beside it
    return box;
}

QWidget* edit(control_walk& w, const ControlSpec& c)
{
    auto* e = new QLineEdit(caption(c), w.parent);
    e->setReadOnly((c.style & STYLE_READ_ONLY) != 0);
    e->setCursorPosition(0);
    return e;
}

QWidget* trackbar(control_walk& w, const ControlSpec& c)
{
    auto* s = new QSlider(Qt::Horizontal, w.parent);
    s->setTickPosition(QSlider::TicksBelow);
    // An empty, reversed or negative range is not applied; the slider then keeps Qt's default of 0
    // to 99.
    if (c.level >= 0 && c.level < c.range_max) s->setRange(c.level, c.range_max);
    if (c.tick_frequency > 0) s->setTickInterval(c.tick_frequency);
    if (c.page_size > 0) s->setPageStep(c.page_size);
    if (c.line_size > 0) s->setSingleStep(c.line_size);
    // Must follow setRange, because Qt clamps the value to the current range: position 150 of 0 to
    // 200 would become 99 under the default range.
    s->setValue(c.position);
    return s;
}

QWidget* tab_control(control_walk& w, const ControlSpec& c)
{
    w.tabs = new QTabWidget(w.parent);
    auto* beside = new QLabel(w.parent);
    beside->setGeometry(c.x + c.width, c.y, 1, 1);
    return w.tabs;
}

QWidget* tab_page(control_walk& w, const ControlSpec& c)
{
    // A page listed before any tab control is not made; the walk skips its entry.
    if (w.tabs == nullptr) return nullptr;
    // Made without a parent: addTab gives the page to the tab control, which then owns it.
    auto* page = new QWidget();
    page->setContentsMargins(5, 25, 5, 5);
    if (c.page_template[0] != '\0' && c.page_proc != nullptr) c.page_proc(page, c.page_template);
    w.tabs->addTab(page, caption(c));
    return page;
}

QWidget* up_down(control_walk& w, const ControlSpec&)
{
    auto* spin = new QSpinBox(w.parent);
    spin->setRange(0, 0x7fff);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The link runs one way, from the spin box to an edit placed just before it. Typing in the
    // edit does not move the spin box, and the edit keeps its caption until the spin value first
    // changes.
    if (auto* buddy = qobject_cast<QLineEdit*>(w.previous)) {
        QObject::connect(spin, &QSpinBox::valueChanged, buddy, [buddy](int v) { buddy->setText(QString::number(v)); });
    }
    return spin;
}

// Level 0 is a root; level n goes under the latest item of level n - 1.
int tree_entry(control_walk& w, const ControlSpec& c)
{
    if (w.tree == nullptr) return RTN_NOTFOUND;
    QTreeWidgetItem* item = nullptr;
    if (c.level == 0) {
        item = new QTreeWidgetItem(w.tree, QStringList(caption(c)));
    } else {
        // Searched from the back to get the latest candidate: after levels 0, 1, 1 an entry of
        // level 2 goes under the second level 1 item. Level 2 straight after a lone root finds no
        // parent and is an error.
        for (auto it = w.items.rbegin(); it != w.items.rend() && item == nullptr; ++it) {
            if (it->level == c.level - 1) item = new QTreeWidgetItem(it->item, QStringList(caption(c)));
        }
    }
    if (item == nullptr) return RTN_NOTFOUND;
    w.items.push_back({c.level, item});
    return RTN_OK;
}

QWidget* create(control_walk& w, const ControlSpec& c)
{
    switch (c.kind) {
    case CTL_PUSH_BUTTON:
        return push_button(w, c);
    case CTL_GROUP_BOX:
    case CTL_FRAME:
        return new QGroupBox(caption(c), w.parent);
    case CTL_RADIO:
        return radio(w, c);
    case CTL_CHECK_BOX:
        return new QCheckBox(caption(c), w.parent);
    case CTL_COMBO_BOX:
    case CTL_COMBO_BOX_EX:
        return combo(w, c);
    case CTL_LIST_BOX: {
        auto* list = new QListWidget(w.parent);
        // Sorted lists place added items by text, so a row number does not tell the order of
        // insertion.
        list->setSortingEnabled(true);
        return list;
    }
    case CTL_EDIT:
        return edit(w, c);
    case CTL_TRACKBAR:
        return trackbar(w, c);
    case CTL_STATUS_BAR:
        return new QStatusBar(w.parent);
    case CTL_PROGRESS_BAR: {
        auto* bar = new QProgressBar(w.parent);
        bar->setTextVisible(false);
        return bar;
    }
    case CTL_TAB:
        return tab_control(w, c);
    case CTL_TAB_PAGE:
        return tab_page(w, c);
    case CTL_UP_DOWN:
        return up_down(w, c);
    case CTL_TREE_VIEW:
        w.tree = new QTreeWidget(w.parent);
        w.tree->setHeaderHidden(true);
        // Items of an earlier tree must not serve as parents for entries of this one.
        w.items.clear();
        return w.tree;
    default:
        return nullptr;
    }
}

void place(control_walk& w, const ControlSpec& c, QWidget* widget)
{
    if (c.kind == CTL_TAB_PAGE) return;  // the tab control lays out its pages
    if (c.kind == CTL_STATUS_BAR) {
        // The entry's own position and size are ignored: the bar takes the parent's full width at
        // its bottom edge. With a parent 300 high and a hint of 22 it sits at y = 278, so the
        // parent needs its final size by now.
        int h = widget->sizeHint().height();
        widget->setGeometry(0, w.parent->height() - h, w.parent->width(), h);
        return;
    }
    int h = c.height;
    // A drop-down list's height is that of its opened list; closed it is one line.
    if (c.kind == CTL_COMBO_BOX || c.kind == CTL_COMBO_BOX_EX) h = std::min(h, widget->sizeHint().height());
    widget->setGeometry(c.x, c.y, c.width, h);
}

}  // namespace

int qln_create_controls(WindowSpec* form, QWidget* parent)
{
    control_walk w;
    w.form = form;
    w.parent = parent;
    for (ControlSpec& c : form->controls) {
        c.handle = nullptr;
        // Kind 0 is also a push button, so the kind alone cannot mark an empty entry; id and size
        // must be zero too.
        if (c.kind == 0 && c.id == 0 && c.width == 0 && c.height == 0) continue;  // an unused entry
        if (c.kind == CTL_TREE_ITEM) {
            if (tree_entry(w, c) != RTN_OK) {
                QMessageBox::critical(parent, "DEBUG", ui_text("ERROR: ツリービュー階層レベル設定エラー"));
                // Controls made so far stay on the parent, which owns them, and keep their
                // handles.
                return RTN_NOTFOUND;
            }
            continue;
        }
        QWidget* widget = create(w, c);
        // Unknown kinds and pages without a tab control end here with a null handle, and leave
        // w.previous as it was.
        if (widget == nullptr) continue;
        c.handle = widget;
        widget->setObjectName(QString("control_%1").arg(c.id));
        widget->setProperty("qln_id", c.id);
        place(w, c, widget);
        bool own_font = c.kind == CTL_PROGRESS_BAR || c.kind == CTL_STATUS_BAR || c.kind == CTL_TAB_PAGE;
        if (!own_font && form->font != nullptr) widget->setFont(*form->font);
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        widget->show();
        w.previous = widget;
    }
    return RTN_OK;
}
