#pragma once

#include <QMessageBox>

class QString;
class QWidget;

// Shows a message over parent without waiting for it: the batch and the event loop go on behind
// it. The box deletes itself when closed.
QMessageBox *OpenMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                            const QString &text);
// Says that a settings file could not be written, in a message box over parent and on stderr.
QMessageBox *ReportSaveFailure(QWidget *parent, const QString &path, const QString &reason);
