/*
 * Derives lock and socket paths for each program folder in the runtime folder, and takes an
 * exclusive, non-blocking lock on the lock file. On Unix the lock is flock on a descriptor held
 * for the object's life; elsewhere it is a QLockFile. tryLock reports whether this process took
 * the lock, another process holds it, or the lock could not be tried. In the last case it keeps an
 * error text.
 */
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// A file in the runtime folder named after the program folder.
QString runtimePathFor(const QString &runtimeFolder, const QString &programFolder,
                       const QString &suffix)
{
    // The canonical path resolves links, so two names for one folder share a lock; it is empty for
    // a folder that does not exist, and the cleaned absolute path stands in.
    QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    // The first 16 hex digits of the path's SHA-1 name the file, as in velkarin-<16 hex
    // digits>.lock.
    const QByteArray key
        = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return runtimeFolder + QStringLiteral("/velkarin-") + QString::fromLatin1(key) + suffix;
}

} // namespace

QString SingleInstance::lockPathFor(const QString &runtimeFolder, const QString &programFolder)
{
    return runtimePathFor(runtimeFolder, programFolder, QStringLiteral(".lock"));
}

QString SingleInstance::socketPathFor(const QString &runtimeFolder, const QString &programFolder)
{
    return runtimePathFor(runtimeFolder, programFolder, QStringLiteral(".socket"));
}

#ifdef Q_OS_UNIX

SingleInstance::SingleInstance(const QString &lockPath)
    : m_path(lockPath)
{
}

SingleInstance::~SingleInstance()
{
    // The file stays: removing it could let two processes lock two different files.
    if (m_fd >= 0)
        ::close(m_fd);
}

SingleInstance::Lock SingleInstance::tryLock()
{
    // A second call while holding the lock returns Taken without opening the file again.
    if (m_fd >= 0)
        return Lock::Taken;
    // O_CLOEXEC: the encoders this window starts must not inherit the lock and outlive it.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Besides a missing folder or missing rights, the open also fails when the lock path is a
    // symbolic link, because of O_NOFOLLOW.
    if (fd < 0) {
        m_error = QStringLiteral("cannot open the lock file %1: %2")
                      .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return Lock::Failed;
    }
    int locked;
    // Retried when a signal interrupts the call; LOCK_NB keeps it from waiting on another holder.
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        // Either way the descriptor is closed first, so only a held lock keeps one open;
        // EWOULDBLOCK alone means another process has it.
        if (error == EWOULDBLOCK)
            return Lock::Held;
        m_error = QStringLiteral("cannot lock %1: %2")
                      .arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
        return Lock::Failed;
    }
    // The open descriptor is the lock; the destructor's close releases it.
    m_fd = fd;
    return Lock::Taken;
}

#else

SingleInstance::SingleInstance(const QString &lockPath)
    : m_path(lockPath)
    , m_lock(lockPath)
{
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Lock SingleInstance::tryLock()
{
    // The zero timeout returns at once, and LockFailedError is the case of another holder.
    if (m_lock.tryLock(0))
        return Lock::Taken;
    if (m_lock.error() == QLockFile::LockFailedError)
        return Lock::Held;
    m_error = QStringLiteral("cannot lock %1").arg(QDir::toNativeSeparators(m_path));
    return Lock::Failed;
}

#endif
