#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUrl>

class QWidget;

// Opens a folder, a file or a web page with the desktop's own program. Where the desktop has none
// set up (no launcher, or it refuses), a message over the window shows the place with a button
// that copies it, so the user can open it by hand.
class DesktopOpener {
    Q_DECLARE_TR_FUNCTIONS(DesktopOpener)

public:
    static void open(const QUrl &url, QWidget *window);
    static void openPath(const QString &path, QWidget *window);
};
