// Turns a WindowSpec into a Qt window: checks, font, frame, menu, accelerators, centring.
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

#include <cstdio>
#include <map>

#include "viewer/window_spec.h"
#include "viewer/viewer_text.h"

namespace {

// The outer size holds a fixed window's frame: a thin edge and the caption.
constexpr int FRAME_EDGE = 3;
constexpr int CAPTION_HEIGHT = 23;

std::map<std::string, std::vector<menu_line>>& menus()
{
    static std::map<std::string, std::vector<menu_line>> m;
    return m;
}

std::map<std::string, std::vector<accelerator_line>>& accelerators()
{
    static std::map<std::string, std::vector<accelerator_line>> m;
    return m;
}

std::map<int, std::string>& pictures()
{
    static std::map<int, std::string> m;
    return m;
}

int fail(WindowSpec* spec, const char* text, int rc)
{
    std::snprintf(spec->message, sizeof spec->message, "%s", text);
    return rc;
}

// The client area paints the bitmap list and whatever the window adds on top.
class client_area : public QWidget {
public:
    client_area(qln_window* window) : QWidget(window), window_(window) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        qln_draw_bitmaps(window_->spec(), &painter);
        window_->paint_client(&painter);
    }

private:
    qln_window* window_;
};

// Menu texts carry their accelerator after a tab; one tab is what the menu shows.
QString menu_text(const char* text)
{
    QString t = ui_text(text);
    while (t.contains("\t\t")) t.replace("\t\t", "\t");
    return t;
}

bool build_menu(WindowSpec* spec, QMenuBar* bar)
{
    auto it = menus().find(spec->menu_name);
    if (it == menus().end()) return false;
    QMenu* popup = nullptr;
    qln_window* window = spec->window;
    for (const menu_line& line : it->second) {
        if (line.popup) {
            popup = bar->addMenu(ui_text(line.text));
        } else if (popup == nullptr) {
            return false;
        } else if (line.id == 0) {
            popup->addSeparator();
        } else {
            QAction* action = popup->addAction(menu_text(line.text));
            int id = line.id;
            action->setObjectName(QString("command_%1").arg(id));
            QObject::connect(action, &QAction::triggered, window, [window, id] { window->command(id); });
        }
    }
    return true;
}

bool load_accelerators(WindowSpec* spec)
{
    auto it = accelerators().find(spec->accelerator_name);
    if (it == accelerators().end()) return false;
    qln_window* window = spec->window;
    for (const accelerator_line& line : it->second) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(line.key)), window);
        int id = line.command;
        QObject::connect(shortcut, &QShortcut::activated, window, [window, id] { window->command(id); });
    }
    return true;
}

void frame_window(WindowSpec* spec)
{
    qln_window* w = spec->window;
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    w->setWindowTitle(QString::fromUtf8(spec->title));
    w->setObjectName(QString::fromUtf8(spec->class_name));
    auto pic = pictures().find(spec->icon);
    if (pic != pictures().end()) w->setWindowIcon(QIcon(QString::fromStdString(pic->second)));
    if (spec->red != 0 && spec->green != 0 && spec->blue != 0) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor(spec->red, spec->green, spec->blue));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    w->setFixedSize(spec->width - 2 * FRAME_EDGE, spec->height - CAPTION_HEIGHT - 2 * FRAME_EDGE);
}

void centre_window(WindowSpec* spec)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect s = screen->geometry();
    spec->window->move(s.x() + (s.width() - spec->width) / 2, s.y() + (s.height() - spec->height) / 2);
}

void show_window(WindowSpec* spec)
{
    switch (spec->show_command) {
    case 0:
        break;
    case 2:
    case 6:
    case 7:
        spec->window->showMinimized();
        break;
    default:
        spec->window->show();
        break;
    }
}

}  // namespace

qln_window::qln_window(WindowSpec* spec) : spec_(spec) {}

void qln_register_menu(const std::string& name, std::vector<menu_line> lines) { menus()[name] = std::move(lines); }

void qln_register_accelerators(const std::string& name, std::vector<accelerator_line> lines)
{
    accelerators()[name] = std::move(lines);
}

void qln_register_picture(int number, const std::string& path) { pictures()[number] = path; }

int qln_create_window(WindowSpec* spec)
{
    if (spec->icon < 1 || spec->icon > 99999) {
        return fail(spec, "ERROR: qln_create_window() リソースアイコン番号が不正です。", -3);
    }
    if (spec->width < 1 || spec->width > 9999 || spec->height < 1 || spec->height > 9999) {
        return fail(spec, "ERROR: qln_create_window() ウィンドウサイズが不正です。", -3);
    }
    if (spec->instance == nullptr) return fail(spec, "ERROR: qln_create_window() hInst変数が不正です。", -3);
    if (spec->font_height < 1 || spec->font_height > 100) {
        return fail(spec, "ERROR: qln_create_window() フォントサイズが不正です。", -3);
    }
    // Room for the frame: a smaller outer size has no client area to hold anything.
    if (spec->width <= 2 * FRAME_EDGE || spec->height <= CAPTION_HEIGHT + 2 * FRAME_EDGE) {
        return fail(spec, "ERROR: qln_create_window() ウィンドウサイズが不正です。", -3);
    }
    spec->font = new QFont();
    spec->font->setPixelSize(spec->font_height);
    spec->font->setWeight(QFont::Normal);

    if (spec->procedure == nullptr || spec->class_name[0] == '\0') {
        return fail(spec, "ERROR: qln_create_window() RegisterClassEx関数エラー", -1);
    }
    spec->window = spec->procedure(spec);
    if (spec->window == nullptr) return fail(spec, "ERROR: qln_create_window() CreateWindowEx関数エラー", -1);
    frame_window(spec);
    int top = 0;
    if (spec->menu_name[0] != '\0') {
        auto* bar = new QMenuBar(spec->window);
        if (!build_menu(spec, bar)) {
            qln_release_window(spec);
            return fail(spec, "ERROR: qln_create_window() CreateWindowEx関数エラー", -1);
        }
        top = bar->sizeHint().height();
        bar->setGeometry(0, 0, spec->window->width(), top);
    }
    auto* client = new client_area(spec->window);
    client->setGeometry(0, top, spec->window->width(), spec->window->height() - top);
    spec->window->set_client(client);
    if (spec->window->created() != 0) {
        qln_release_window(spec);
        return fail(spec, "ERROR: qln_create_window() CreateWindowEx関数エラー", -1);
    }
    centre_window(spec);
    show_window(spec);
    if (spec->accelerator_name[0] != '\0') {
        if (!load_accelerators(spec)) return fail(spec, "ERROR: qln_create_window() LoadAccelerator関数エラー", -1);
        spec->accelerators_loaded = true;
    }
    return 0;
}

int qln_draw_bitmaps(const WindowSpec* spec, QPainter* painter)
{
    for (const BitmapSpec& b : spec->bitmaps) {
        if (b.resource <= 0) break;
        auto pic = pictures().find(b.resource);
        QPixmap pixmap;
        if (pic == pictures().end() || !pixmap.load(QString::fromStdString(pic->second))) return -1;
        // A copy, not a stretch: a copy size beyond the picture shows only the picture.
        painter->drawPixmap(b.x, b.y, pixmap, 0, 0, b.width, b.height);
    }
    return 0;
}

QWidget* qln_control(const WindowSpec* spec, int id)
{
    for (const ControlSpec& c : spec->controls) {
        if (c.handle != nullptr && c.id == id) return c.handle;
    }
    return nullptr;
}

void qln_release_window(WindowSpec* spec)
{
    delete spec->window;
    spec->window = nullptr;
    for (ControlSpec& c : spec->controls) c.handle = nullptr;
    delete spec->font;
    spec->font = nullptr;
}
