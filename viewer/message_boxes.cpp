/*
 * Shows the viewer's modal boxes and makes displayable text of Shift_JIS strings and file paths.
 * Both kinds of box go through run_box, which gives them the same title and keeps them above other
 * windows.
 */
#include "viewer/message_boxes.h"

#include <QMessageBox>

#include <string>

#include "core/console_text.h"

namespace {

QMessageBox::Icon qt_icon(box_icon icon)
{
    switch (icon) {
    case BOX_WARNING:
        return QMessageBox::Warning;
    case BOX_ERROR:
        return QMessageBox::Critical;
    default:
        return QMessageBox::Information;
    }
}

int run_box(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, "Quillon", text, buttons, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Blocks the caller until the box is answered, while the window's events go on.
    return box.exec();
}

}  // namespace

void show_box(QWidget* parent, box_icon icon, const QString& text)
{
    run_box(parent, qt_icon(icon), text, QMessageBox::Ok);
}

bool ask_box(QWidget* parent, const QString& text)
{
    // Anything but Yes counts as a refusal.
    return run_box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString sjis_text(const char* sjis) { return QString::fromStdString(sjis_to_utf8(sjis)); }

// Reads the path's bytes as UTF-8, for display only.
QString path_text(const std::string& native_path) { return QString::fromStdString(native_path); }
