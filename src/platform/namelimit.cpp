/*
 * Fits file names to what the folder's file system accepts. FileNameLength counts a name in the
 * system's units, FileNameLimit asks the file system of the nearest existing folder, and
 * FittedFileName trims a head until head plus tail fits that limit.
 */
#include "namelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr qsizetype CommonNameLimit = 255;

// The text without its last character (a surrogate pair counts as one).
QString withoutLastCharacter(const QString &text)
{
    // A trailing high-low surrogate pair, such as an emoji, is dropped whole, so no lone half is
    // left behind.
    const qsizetype cut = text.size() >= 2 && text.back().isLowSurrogate()
            && text.at(text.size() - 2).isHighSurrogate()
        ? 2
        : 1;
    return text.left(text.size() - cut);
}

} // namespace

qsizetype FileNameLength(const QString &name)
{
#ifdef Q_OS_WIN
    return name.size();
#else
    return QFile::encodeName(name).size();
#endif
}

qsizetype FileNameLimit(const QString &folder)
{
#ifdef Q_OS_UNIX
    QString path = folder.isEmpty() ? QStringLiteral(".") : folder;
    // Climbs to the nearest existing folder, at most 64 levels; pathconf's -1 (no limit, or an
    // error) gives 255.
    for (int depth = 0; depth < 64; ++depth) {
        if (QFileInfo(path).isDir()) {
            const long limit = ::pathconf(QFile::encodeName(path).constData(), _PC_NAME_MAX);
            return limit > 0 ? qsizetype(limit) : CommonNameLimit;
        }
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path || parent.isEmpty())
            break;
        path = parent;
    }
#else
    Q_UNUSED(folder)
#endif
    return CommonNameLimit;
}

QString FittedFileName(QString head, const QString &tail, qsizetype limit)
{
    // When the tail alone is longer than limit, the head empties and the result stays longer than
    // limit.
    while (!head.isEmpty() && FileNameLength(head + tail) > limit)
        head = withoutLastCharacter(head);
    return head + tail;
}
