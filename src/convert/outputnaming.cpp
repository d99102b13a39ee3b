/*
 * Builds output paths from input paths with a given separator and finds a free name by numbering.
 * A path is claimed by creating it empty, which fails when the file already exists, and a claim
 * still left empty is released by removing it.
 */
#include "outputnaming.h"

#include "platform/namelimit.h"

#include <QFile>
#include <QFileInfo>

QString FileNameOf(const QString &path, QChar separator)
{
    return path.mid(path.lastIndexOf(separator) + 1);
}

// The name is cut at the first dot: "clip.part1.mkv" gives "clip".
QString BaseNameOf(const QString &path, QChar separator)
{
    const QString name = FileNameOf(path, separator);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString MakeOutputPath(const QString &folder, const QString &inputPath, const QString &extension,
                       QTime clock, QChar separator)
{
    // The time parts are not padded: at 14:05:09, "/in/clip.avi" with folder "out/" and ".rmvb"
    // gives "out/clip-1459.rmvb".
    return folder + BaseNameOf(inputPath, separator) + QLatin1Char('-')
        + QString::number(clock.hour()) + QString::number(clock.minute())
        + QString::number(clock.second()) + extension;
}

QString MakeSourceNamedPath(const QString &folder, const QString &inputPath,
                            const QString &extension, QChar separator)
{
    const QString name = FileNameOf(inputPath, separator);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The name is cut at the last dot, and only past the first character, so "movie.v2.avi" gives
    // "movie.v2" and ".hidden" stays whole.
    return folder + (dot > 0 ? name.left(dot) : name) + extension;
}

QString FreeOutputPath(const QString &path, const QString &extension, QChar separator,
                       const PathTaken &isTaken, OutputNaming naming)
{
    const qsizetype slash = path.lastIndexOf(separator);
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const QString stem = name.endsWith(extension) ? name.chopped(extension.size()) : name;
    // The base name gives way to what tells the outputs apart: the time, the number, the type.
    const qsizetype dash = naming == OutputNaming::Time ? stem.lastIndexOf(QLatin1Char('-')) : -1;
    const QString head = dash >= 0 ? stem.left(dash) : stem;
    const QString time = dash >= 0 ? stem.mid(dash) : QString();
    const qsizetype limit = FileNameLimit(folder);
    // Number 1 adds nothing; from 2 on, Time naming appends "-2" and other naming appends " (2)",
    // both before the extension.
    const auto candidate = [&](int n) {
        const QString number = n < 2       ? QString()
            : naming == OutputNaming::Time ? QLatin1Char('-') + QString::number(n)
                                           : QStringLiteral(" (%1)").arg(n);
        return folder + FittedFileName(head, time + number + extension, limit);
    };
    // The loop ends only when isTaken rejects a name; with no isTaken, the first candidate is
    // returned.
    for (int n = 1;; ++n) {
        const QString free = candidate(n);
        if (!isTaken || !isTaken(free))
            return free;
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
    // Only an empty regular file that is not a link is removed, so a finished output is left in
    // place.
    if (info.isFile() && !info.isSymLink() && info.size() == 0)
        QFile::remove(path);
}
