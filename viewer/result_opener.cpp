#include "viewer/result_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <cstdlib>

bool open_result(const std::string& path)
{
    QString file = QString::fromStdString(path);
    const char* opener = std::getenv("QLV_OPENER");
    if (opener != nullptr && opener[0] != '\0') {
        // The file is one argument: nothing in its name reaches a shell.
        return QProcess::startDetached(QString::fromLocal8Bit(opener), {file});
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
