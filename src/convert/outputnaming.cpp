#include "outputnaming.h"

#include <QFile>
#include <QFileInfo>

QString FileNameOf(const QString &path, QChar separator)
{
    return path.mid(path.lastIndexOf(separator) + 1);
}

QString BaseNameOf(const QString &path, QChar separator)
{
    const QString name = FileNameOf(path, separator);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString MakeOutputPath(const QString &folder, const QString &inputPath, const QString &extension,
                       QTime clock, QChar separator)
{
    return folder + BaseNameOf(inputPath, separator) + QLatin1Char('-')
        + QString::number(clock.hour()) + QString::number(clock.minute())
        + QString::number(clock.second()) + extension;
}

QString FreeOutputPath(const QString &path, const QString &extension, const PathTaken &isTaken)
{
    if (!isTaken || !isTaken(path))
        return path;
    const QString stem = path.endsWith(extension) ? path.chopped(extension.size()) : path;
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(n) + extension;
        if (!isTaken(candidate))
            return candidate;
    }
}

QString WithTrailingSeparator(const QString &folder, QChar separator)
{
    return folder.endsWith(separator) ? folder : folder + separator;
}

bool ClaimOutputPath(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

void ReleaseOutputClaim(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink() && info.size() == 0)
        QFile::remove(path);
}
