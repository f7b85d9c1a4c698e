// A window described by data: window values, a bitmap list and a control list, which the
// framework turns into a fixed-size Qt window with its menu, accelerators and controls.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QFont;
class QPainter;

// Control kinds of the control list.
enum control_kind {
    CTL_PUSH_BUTTON = 0,
    CTL_GROUP_BOX = 1,
    CTL_RADIO = 2,
    CTL_CHECK_BOX = 3,
    CTL_COMBO_BOX = 4,
    CTL_COMBO_BOX_EX = 5,
    CTL_LIST_BOX = 6,
    CTL_EDIT = 7,
    CTL_FRAME = 8,  // a group box too
    CTL_TRACKBAR = 9,
    CTL_STATUS_BAR = 11,
    CTL_PROGRESS_BAR = 12,
    CTL_TAB = 13,
    CTL_TAB_PAGE = 14,
    CTL_UP_DOWN = 15,
    CTL_TREE_VIEW = 16,
    CTL_TREE_ITEM = 17,
};

// Style bits a control entry may add to its kind's own style.
constexpr int STYLE_GROUP = 0x00020000;         // a radio button that starts a new group
constexpr int STYLE_READ_ONLY = 0x0800;         // edit
constexpr int STYLE_DEFAULT_BUTTON = 0x0001;    // push button

constexpr int BITMAP_LIMIT = 100;
constexpr int CONTROL_LIMIT = 100;

struct BitmapSpec {
    int resource;  // the list ends at the first entry of 0 or less
    int x, y, width, height;
};

// Builds a tab page's contents from a page template name.
using page_procedure = void (*)(QWidget* page, const char* page_template);

struct ControlSpec {
    int kind;
    int id;
    int x, y, width, height;
    QWidget* handle;  // filled when created
    char caption[257];
    int position;    // trackbar
    int style;
    int level;       // tree level, or trackbar range minimum
    int range_max;
    int tick_frequency;
    int page_size;
    int line_size;
    char page_template[81];
    page_procedure page_proc;
};

class qln_window;

// The window's own behaviour: makes the window object of the class (its "procedure").
using window_procedure = qln_window* (*)(struct WindowSpec* form);

struct WindowSpec {
    int icon;           // 1 to 99999
    int width, height;  // outer size, 1 to 9999 each
    int font_height;    // pixels, 1 to 100
    int show_command;   // 0 hidden, 2/6/7 minimised, else shown
    int style;
    int ex_style;
    char menu_name[257];
    char accelerator_name[257];
    char class_name[81];
    char title[257];
    unsigned char red, green, blue;  // background when all three are non-zero
    BitmapSpec bitmaps[BITMAP_LIMIT];
    ControlSpec controls[CONTROL_LIMIT];
    window_procedure procedure;
    void* owner;  // the program's record the window belongs to
    // Filled at run time.
    QObject* instance;  // the application
    qln_window* window;
    bool accelerators_loaded;
    QFont* font;
    char message[257];
};

// Menu resources: a popup line (id 0, text set) opens a popup, an item line (id > 0)
// adds a command, a separator line has id 0 and no text.
struct menu_line {
    bool popup;
    int id;
    const char* text;
};

// Accelerators: Ctrl + key gives the command.
struct accelerator_line {
    char key;  // upper-case letter
    int command;
};

void qln_register_menu(const std::string& name, std::vector<menu_line> lines);
void qln_register_accelerators(const std::string& name, std::vector<accelerator_line> lines);
// Pictures of icon and bitmap resource numbers (paths of Qt resources or files).
void qln_register_picture(int number, const std::string& path);

// Checks the form, makes the font, the window (fixed size, centred), its menu and
// accelerators, and shows it. Returns 0, -1 (a step failed) or -3 (a value out of range),
// with the reason in form->message.
int qln_create_window(WindowSpec* form);

// Creates the control list on the window's client area: 0, -2 or 1403 (tree level error,
// shown in a box captioned "DEBUG").
int qln_create_controls(WindowSpec* form, QWidget* parent);

// Draws the bitmap list: 0, or -1 at the first bitmap that cannot be loaded.
int qln_draw_bitmaps(const WindowSpec* form, QPainter* painter);

// The control of an id (nullptr when none was created).
QWidget* qln_control(const WindowSpec* form, int id);

// Releases what qln_create_window made (the window and its font).
void qln_release_window(WindowSpec* form);

// The window made by the framework. The viewer's window derives from it for its painting,
// drops and commands; menu items, accelerators and push buttons arrive as commands.
class qln_window : public QWidget {
public:
    explicit qln_window(WindowSpec* form);
    WindowSpec* form() const { return spec_; }
    QWidget* client() const { return client_; }
    // The window's creation entry, once its frame, menu and client area exist; a
    // non-zero result fails the creation.
    virtual int created() { return 0; }
    virtual void command(int id) { (void)id; }
    // Called after the bitmaps on every paint of the client area.
    virtual void paint_client(QPainter* painter) { (void)painter; }
    void set_client(QWidget* client) { client_ = client; }

private:
    WindowSpec* spec_;
    QWidget* client_ = nullptr;
};
