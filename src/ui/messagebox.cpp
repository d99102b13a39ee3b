/*
 * Message boxes that do not block and free themselves when closed; a save failure is also logged.
 */
#include "messagebox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

QMessageBox *OpenMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                            const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

QMessageBox *ReportSaveFailure(QWidget *parent, const QString &path, const QString &reason)
{
    // Converted to native separators, so the log line and the box show the same platform-style
    // path.
    const QString file = QDir::toNativeSeparators(path);
    // noquote keeps qWarning from adding quote marks around the message.
    qWarning().noquote() << QStringLiteral("velkarin: cannot save %1: %2").arg(file, reason);
    return OpenMessageBox(
        parent, QMessageBox::Warning, QStringLiteral("Velkarin"),
        QCoreApplication::translate("frmMain", "无法保存设置文件 %1：%2").arg(file, reason));
}
