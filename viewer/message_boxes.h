// Message boxes captioned Quillon, kept on top of other windows.
#pragma once

#include <QString>

class QWidget;

enum box_icon { BOX_INFORMATION, BOX_WARNING, BOX_ERROR };

void show_box(QWidget* parent, box_icon icon, const QString& text);

// Asks a yes/no question; true for yes.
bool ask_box(QWidget* parent, const QString& text);

// Text held in Shift-JIS (messages, names, paths of a run) for the window.
QString sjis_text(const char* sjis);

// The file-system path of a Shift-JIS path, for the window.
QString path_text(const std::string& native_path);
