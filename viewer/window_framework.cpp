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

#include "viewer/window_tables.h"
#include "viewer/viewer_text.h"

namespace {

// The outer size holds a fixed window's frame: a thin edge and the caption.
constexpr int FRAME_EDGE = 3;
constexpr int CAPTION_HEIGHT = 23;

// The registries are statics inside functions, built at first use, so registering from another
// file's static initialiser works whatever the order of initialisation.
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

// Stores the reason and hands back the code, so a caller can fail in one statement. A text longer
// than the message field is cut, and the field stays terminated.
int fail(WindowSpec* form, const char* text, int rc)
{
    std::snprintf(form->message, sizeof form->message, "%s", text);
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
        // The result is ignored: a picture that cannot be loaded ends the bitmap list, but the
        // window's own painting still follows.
        qln_draw_bitmaps(window_->form(), &painter);
        window_->paint_client(&painter);
    }

private:
    qln_window* window_;
};

// Menu texts carry their accelerator after a tab; one tab is what the menu shows.
QString menu_text(const char* text)
{
    // Translated before the tabs are reduced, since the lookup needs the text as the sources write
    // it.
    QString t = ui_text(text);
    while (t.contains("\t\t")) t.replace("\t\t", "\t");
    return t;
}

// Walks the registered lines with the latest popup as state: items and separators go into it. An
// unknown menu name, or an item before the first popup, fails; what was already added stays on the
// bar, and the caller then releases the whole window.
bool build_menu(WindowSpec* form, QMenuBar* bar)
{
    auto it = menus().find(form->menu_name);
    if (it == menus().end()) return false;
    QMenu* popup = nullptr;
    qln_window* window = form->window;
    for (const menu_line& line : it->second) {
        if (line.popup) {
            popup = bar->addMenu(ui_text(line.text));
        } else if (popup == nullptr) {
            return false;
        } else if (line.id == 0) {
            popup->addSeparator();
        } else {
            QAction* action = popup->addAction(menu_text(line.text));
            // Copied for the lambda, so the action does not depend on the registered line
            // afterwards.
            int id = line.id;
            action->setObjectName(QString("command_%1").arg(id));
            QObject::connect(action, &QAction::triggered, window, [window, id] { window->command(id); });
        }
    }
    return true;
}

bool load_accelerators(WindowSpec* form)
{
    auto it = accelerators().find(form->accelerator_name);
    if (it == accelerators().end()) return false;
    qln_window* window = form->window;
    for (const accelerator_line& line : it->second) {
        // Qt's key codes for A to Z equal the ASCII capitals, so 'S' (0x53) becomes Ctrl+S by a
        // plain cast. The window is the shortcut's parent and deletes it.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(line.key)), window);
        int id = line.command;
        QObject::connect(shortcut, &QShortcut::activated, window, [window, id] { window->command(id); });
    }
    return true;
}

void frame_window(WindowSpec* form)
{
    qln_window* w = form->window;
    // CustomizeWindowHint turns off the default title bar hints, so that just those listed apply;
    // there is no maximise button, in keeping with the fixed size. Changing flags hides a visible
    // window, so this comes before showing.
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    w->setWindowTitle(QString::fromUtf8(form->title));
    w->setObjectName(QString::fromUtf8(form->class_name));
    auto pic = pictures().find(form->icon);
    // An icon number without a registered picture is no error; the window keeps the default icon.
    if (pic != pictures().end()) w->setWindowIcon(QIcon(QString::fromStdString(pic->second)));
    if (form->red != 0 && form->green != 0 && form->blue != 0) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor(form->red, form->green, form->blue));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    // Converts the outer size to Qt's inner one: 400 by 300 becomes 394 by 271 (300 - 23 - 6). The
    // menu bar and client area take their sizes from the result, so this must run before they are
    // placed.
    w->setFixedSize(form->width - 2 * FRAME_EDGE, form->height - CAPTION_HEIGHT - 2 * FRAME_EDGE);
}

void centre_window(WindowSpec* form)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect s = screen->geometry();
    // Centres by the outer size: 400 by 300 on a 1920 by 1080 screen at the origin goes to (760,
    // 390).
    form->window->move(s.x() + (s.width() - form->width) / 2, s.y() + (s.height() - form->height) / 2);
}

void show_window(WindowSpec* form)
{
    switch (form->show_command) {
    case 0:
        break;
    case 2:
    case 6:
    case 7:
        form->window->showMinimized();
        break;
    default:
        form->window->show();
        break;
    }
}

}  // namespace

// Keeps a pointer to the form, not a copy, so the form must outlive the window.
qln_window::qln_window(WindowSpec* form) : spec_(form) {}

// Registering a name again replaces its lines. The lines hold bare text pointers, so the texts
// must live as long as the registration.
void qln_register_menu(const std::string& name, std::vector<menu_line> lines) { menus()[name] = std::move(lines); }

void qln_register_accelerators(const std::string& name, std::vector<accelerator_line> lines)
{
    accelerators()[name] = std::move(lines);
}

// The path is not tested here; it is used when a window is framed or painted.
void qln_register_picture(int number, const std::string& path) { pictures()[number] = path; }

// The value checks come before any allocation, so a -3 result leaves nothing new to release. After
// them the order matters: frame, menu, client area, created(), then showing, each step relying on
// the sizes or objects of those before it.
int qln_create_window(WindowSpec* form)
{
    if (form->icon < 1 || form->icon > 99999) {
        return fail(form, "ERROR: qln_create_window() リソースアイコン番号が不正です。", -3);
    }
    if (form->width < 1 || form->width > 9999 || form->height < 1 || form->height > 9999) {
        return fail(form, "ERROR: qln_create_window() ウィンドウサイズが不正です。", -3);
    }
    if (form->instance == nullptr) return fail(form, "ERROR: qln_create_window() hInst変数が不正です。", -3);
    if (form->font_height < 1 || form->font_height > 100) {
        return fail(form, "ERROR: qln_create_window() フォントサイズが不正です。", -3);
    }
    // Room for the frame: a smaller outer size has no client area to hold anything.
    if (form->width <= 2 * FRAME_EDGE || form->height <= CAPTION_HEIGHT + 2 * FRAME_EDGE) {
        // The smallest size that passes is 7 by 30, which leaves a client area of 1 by 1.
        return fail(form, "ERROR: qln_create_window() ウィンドウサイズが不正です。", -3);
    }
    // Made before the procedure runs, so the window's own code finds the font in the form.
    form->font = new QFont();
    form->font->setPixelSize(form->font_height);
    form->font->setWeight(QFont::Normal);

    if (form->procedure == nullptr || form->class_name[0] == '\0') {
        return fail(form, "ERROR: qln_create_window() RegisterClassEx関数エラー", -1);
    }
    form->window = form->procedure(form);
    if (form->window == nullptr) return fail(form, "ERROR: qln_create_window() CreateWindowEx関数エラー", -1);
    frame_window(form);
    int top = 0;
    if (form->menu_name[0] != '\0') {
        auto* bar = new QMenuBar(form->window);
        if (!build_menu(form, bar)) {
            // Releasing first is fine for the report: it clears pointers in the form but leaves
            // the message field to fail().
            qln_release_window(form);
            return fail(form, "ERROR: qln_create_window() CreateWindowEx関数エラー", -1);
        }
        // The hint is taken after the menus are added, as it depends on them. No layout is in use,
        // so the bar and the client area below it are placed by hand.
        top = bar->sizeHint().height();
        bar->setGeometry(0, 0, form->window->width(), top);
    }
    auto* client = new client_area(form->window);
    client->setGeometry(0, top, form->window->width(), form->window->height() - top);
    // Set before created(), which can then reach the area through client().
    form->window->set_client(client);
    if (form->window->created() != 0) {
        qln_release_window(form);
        return fail(form, "ERROR: qln_create_window() CreateWindowEx関数エラー", -1);
    }
    centre_window(form);
    show_window(form);
    if (form->accelerator_name[0] != '\0') {
        if (!load_accelerators(form)) return fail(form, "ERROR: qln_create_window() LoadAccelerator関数エラー", -1);
        form->accelerators_loaded = true;
    }
    return 0;
}

int qln_draw_bitmaps(const WindowSpec* form, QPainter* painter)
{
    for (const BitmapSpec& b : form->bitmaps) {
        // Entries after the first one without a resource number are not looked at, so the list
        // must have no gaps.
        if (b.resource <= 0) break;
        auto pic = pictures().find(b.resource);
        QPixmap pixmap;
        if (pic == pictures().end() || !pixmap.load(QString::fromStdString(pic->second))) return -1;
        // A copy, not a stretch: a copy size beyond the picture shows only the picture.
        painter->drawPixmap(b.x, b.y, pixmap, 0, 0, b.width, b.height);
    }
    return 0;
}

QWidget* qln_control(const WindowSpec* form, int id)
{
    for (const ControlSpec& c : form->controls) {
        // Among entries with the same id, the first one that has a widget wins.
        if (c.handle != nullptr && c.id == id) return c.handle;
    }
    return nullptr;
}

void qln_release_window(WindowSpec* form)
{
    // Deletes the child widgets too, controls included, so the handles below would dangle if they
    // were kept. A second call does no harm, as the pointers are null by then.
    delete form->window;
    form->window = nullptr;
    for (ControlSpec& c : form->controls) c.handle = nullptr;
    delete form->font;
    form->font = nullptr;
}
