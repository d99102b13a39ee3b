#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A file in the user's runtime folder named after the program folder.
QString runtimePathFor(const QString &programFolder, const QString &suffix)
{
    QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    const QByteArray key =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/velkarin-") + QString::fromLatin1(key) + suffix;
}

} // namespace

QString SingleInstance::lockPathFor(const QString &programFolder)
{
    return runtimePathFor(programFolder, QStringLiteral(".lock"));
}

QString SingleInstance::socketPathFor(const QString &programFolder)
{
    return runtimePathFor(programFolder, QStringLiteral(".socket"));
}

SingleInstance::SingleInstance(const QString &programFolder)
    : m_lock(lockPathFor(programFolder))
{
    // Only a dead owner makes a lock stale, never its age: a window may run for days.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::tryLock()
{
    return m_lock.tryLock(0);
}
