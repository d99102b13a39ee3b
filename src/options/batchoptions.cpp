/*
 * Reads and writes batch.ini, a few key=value lines kept in the folder of the options file.
 * Loading starts from the defaults of BatchOptions and overrides only keys whose values parse as
 * integers and lie in range; saving rewrites the whole file through QSaveFile.
 */
#include "batchoptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A settings file is a few lines; anything larger, or not a plain file, is not one of ours.
constexpr qint64 MaxFileBytes = 64 * 1024;

} // namespace

QString BatchOptionsFilePath(const QString &optionsFilePath)
{
    return QFileInfo(optionsFilePath).dir().filePath(QStringLiteral("batch.ini"));
}

BatchOptions LoadBatchOptions(const QString &path)
{
    BatchOptions options;
    const QFileInfo info(path);
    // A missing path, a folder or an oversized file gives the defaults.
    if (!info.isFile() || info.size() > MaxFileBytes)
        return options;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return options;
    for (const QByteArray &raw : file.read(MaxFileBytes).split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        // Keys are trimmed and lower-cased, so " Jobs = 3" sets jobs to 3. "jobs=0" and
        // "onepass=2" are ignored, and a later valid line overrides an earlier one.
        const QByteArray key = line.left(equals).trimmed().toLower();
        bool ok = false;
        const int value = line.mid(equals + 1).trimmed().toInt(&ok);
        if (!ok)
            continue;
        if (key == "jobs" && value >= 1 && value <= MaxJobs)
            options.jobs = value;
        else if (key == "onepass" && (value == 0 || value == 1))
            options.onePass = value == 1;
    }
    return options;
}

bool SaveBatchOptions(const BatchOptions &options, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // CRLF line ends; the loader's trim removes the CR.
    file.write("jobs=" + QByteArray::number(options.jobs) + "\r\n");
    file.write("onepass=" + QByteArray::number(options.onePass ? 1 : 0) + "\r\n");
    return file.commit();
}
