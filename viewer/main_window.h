// The viewer's main window: the controls of its form, the painted labels, dropped dumps,
// the menu commands, and closing while a run is in progress.
#pragma once

#include "viewer/viewer_session.h"
#include "viewer/window_tables.h"

class quillon_window : public qln_window {
public:
    quillon_window(WindowSpec* form, viewer_session* session);

    int created() override;
    void command(int id) override;
    void paint_client(QPainter* painter) override;

    // Turns the commands that could start a run or end the window off while one runs.
    void set_busy(bool busy);

    // The dropped file's run, as a drop on the window starts it (also for a file named
    // on the command line).
    void drop(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void leave_saving_settings();

    viewer_session* session_;
};

// The window procedure of class QLV_MAIN: makes the window for the session that owns
// the form.
qln_window* quillon_window_procedure(WindowSpec* form);

// Makes the main window for the session: 0, or the framework's code with the reason in
// session->form.message.
int open_main_window(viewer_session* session);
