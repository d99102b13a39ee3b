/*
 * Creates a folder and proves it writable by opening a temporary file in it; when creation fails,
 * probing the nearest existing ancestor gives the system's reason instead.
 */
#include "writablefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

QString MakeWritableFolder(const QString &folder)
{
    QString probed = folder;
    if (!QDir().mkpath(folder)) {
        // mkpath gives no reason: the nearest part of the path that exists tells it.
        QFileInfo existing(QDir::cleanPath(folder));
        // Walks up until a part exists or the root is reached, where the path equals its parent;
        // for /a/b/c with only /a present: c, b, a.
        while (!existing.exists() && existing.absoluteFilePath() != existing.absolutePath())
            existing = QFileInfo(existing.absolutePath());
        if (existing.exists() && !existing.isDir())
            return QCoreApplication::translate("WritableFolder", "%1 是文件，不是文件夹")
                .arg(QDir::toNativeSeparators(existing.absoluteFilePath()));
        probed = existing.absoluteFilePath();
    }
    QTemporaryFile probe(QDir(probed).filePath(QStringLiteral(".velkarin-check-XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    // The ancestor took a file, yet the folder is still missing, so only the plain message is
    // left.
    if (probed != folder && !QFileInfo(folder).isDir())
        return QCoreApplication::translate("WritableFolder", "无法创建文件夹");
    return {};
}
