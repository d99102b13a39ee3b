/*
 * Turns the paths named on the command line into two lists that stay the same length: paths, and
 * the subfolder under the output folder for each path. A path that is not a folder passes through
 * unchanged with an empty subfolder. A folder is replaced by the media files found below it.
 */
#include "batchfiles.h"

#include "app/terminaltext.h"
#include "filelist/filesearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

BatchFiles BatchFiles::Of(const QStringList &named, QChar separator)
{
    BatchFiles files;
    for (const QString &path : named) {
        if (!QFileInfo(path).isDir()) {
            files.paths << path;
            files.subfolders << QString();
            continue;
        }
        const QString folder = QDir::toNativeSeparators(path);
        const QStringList found = FindMediaFiles(folder, separator);
        // An empty folder adds a message but still appends its empty results, so paths and
        // subfolders keep one entry per path.
        if (found.isEmpty())
            files.messages << QCoreApplication::translate("BatchCommand",
                                                          "文件夹 %1 中没有可转换的音视频文件")
                                  .arg(TerminalText(folder));
        files.paths << found;
        files.subfolders << SubfoldersBelow(folder, found, separator);
    }
    return files;
}
