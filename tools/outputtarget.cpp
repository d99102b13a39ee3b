/*
 * Moves a finished file to its output name without replacing any file except the caller's own
 * empty claim. inspect() records whether the name is held by an empty regular file, and that
 * file's identity: device and inode, or creation time on Windows. isUntouchedClaim() compares the
 * name's current identity with that record. takeFrom() uses replaceClaim() when a claim was
 * recorded and the name still exists, and moveWithoutReplacing() otherwise; releaseClaim() deletes
 * the claim only while it is untouched. On systems other than Windows, the move tries renameat2,
 * then a hard link, then an exclusive create.
 */
#include "outputtarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What is compared between two looks at a path; all fields stay zero or false when nothing is
// there.
struct Identity {
    bool exists = false;
    bool emptyFile = false; // a regular file of no bytes, not a link
    quint64 device = 0;
    quint64 inode = 0;
};

#ifdef Q_OS_WIN
std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

Identity identityOf(const QString &path)
{
    const QFileInfo info(path);
    Identity id;
    // A dangling link still counts as existing, since exists() follows the link.
    id.exists = info.exists() || info.isSymLink();
    id.emptyFile = info.isFile() && !info.isSymLink() && info.size() == 0;
    // No inode here; the creation time tells a claim from a file put in its place.
    id.inode = quint64(info.birthTime().toMSecsSinceEpoch());
    return id;
}

QString systemError()
{
    return qt_error_string(int(GetLastError()));
}
#else
QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

Identity identityOf(const QString &path)
{
    struct stat info;
    Identity id;
    // lstat describes a link itself, so a link to an empty file fails S_ISREG and is never taken
    // as a claim.
    if (::lstat(nativePath(path).constData(), &info) != 0)
        return id;
    id.exists = true;
    id.emptyFile = S_ISREG(info.st_mode) && info.st_size == 0;
    id.device = quint64(info.st_dev);
    id.inode = quint64(info.st_ino);
    return id;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Errors taken to mean that this way of moving is not offered here, so the caller falls back to
// the next way rather than failing.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP
        || error == EPERM || error == EXDEV || error == EMLINK;
}
#endif

} // namespace

OutputTarget::OutputTarget(QString path)
    : m_path(std::move(path))
{
}

bool OutputTarget::inspect(QString *why)
{
    const Identity id = identityOf(m_path);
    // A name that is free, or taken by something else, leaves m_claimed false.
    m_claimed = id.exists && id.emptyFile;
    m_device = id.device;
    m_inode = id.inode;
    if (id.exists && !id.emptyFile) {
        *why = QStringLiteral("the output %1 already exists; it is never replaced")
                   .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    return true;
}

bool OutputTarget::isUntouchedClaim() const
{
    const Identity id = identityOf(m_path);
    return m_claimed && id.emptyFile && id.device == m_device && id.inode == m_inode;
}

OutputTarget::Outcome OutputTarget::takeFrom(const QString &partialPath, QString *why)
{
    // When the claim has vanished since inspect(), the plain move is used, which fails on any name
    // that has appeared meanwhile.
    const Outcome outcome = m_claimed && identityOf(m_path).exists
        ? replaceClaim(partialPath, why)
        : moveWithoutReplacing(partialPath, why);
    if (outcome == Outcome::NameTaken)
        *why = QStringLiteral("%1 appeared during the conversion; it was kept and this output "
                              "dropped")
                   .arg(QDir::toNativeSeparators(m_path));
    // The moved file now holds the name, so a later releaseClaim() must not treat it as the claim.
    if (outcome == Outcome::Moved)
        m_claimed = false;
    return outcome;
}

void OutputTarget::releaseClaim()
{
    // Identity and emptiness are checked again, so a file someone wrote there, or put in the
    // claim's place, is kept.
    if (isUntouchedClaim())
        QFile::remove(m_path);
    m_claimed = false;
}

#ifdef Q_OS_WIN

OutputTarget::Outcome OutputTarget::moveWithoutReplacing(const QString &partialPath, QString *why)
{
    // With flags 0, MoveFileExW fails when the target name exists.
    if (MoveFileExW(nativePath(partialPath).c_str(), nativePath(m_path).c_str(), 0))
        return Outcome::Moved;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return Outcome::NameTaken;
    *why = systemError();
    return Outcome::Failed;
}

OutputTarget::Outcome OutputTarget::replaceClaim(const QString &partialPath, QString *why)
{
    // Any file at the name other than the recorded empty claim is reported as NameTaken and left
    // alone.
    if (!isUntouchedClaim())
        return Outcome::NameTaken;
    if (MoveFileExW(nativePath(partialPath).c_str(), nativePath(m_path).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
        return Outcome::Moved;
    *why = systemError();
    return Outcome::Failed;
}

#else

OutputTarget::Outcome OutputTarget::moveWithoutReplacing(const QString &partialPath, QString *why)
{
    const QByteArray from = nativePath(partialPath);
    const QByteArray to = nativePath(m_path);
#ifdef RENAME_NOREPLACE
    // With RENAME_NOREPLACE the rename fails with EEXIST when the name is taken, so the check and
    // the move are one step.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Outcome::Moved;
    if (errno == EEXIST)
        return Outcome::NameTaken;
    if (!unsupported(errno)) {
        *why = systemError();
        return Outcome::Failed;
    }
#endif
    // File systems without renameat2 flags: a hard link fails on an existing name just the same.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return Outcome::Moved;
    }
    if (errno == EEXIST)
        return Outcome::NameTaken;
    if (!unsupported(errno)) {
        *why = systemError();
        return Outcome::Failed;
    }
    // No hard links either (FAT): claim the name exclusively, then rename over the claim.
    const int claim = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0) {
        if (errno == EEXIST)
            return Outcome::NameTaken;
        *why = systemError();
        return Outcome::Failed;
    }
    ::close(claim);
    if (::rename(from.constData(), to.constData()) == 0)
        return Outcome::Moved;
    *why = systemError();
    ::unlink(to.constData());
    return Outcome::Failed;
}

OutputTarget::Outcome OutputTarget::replaceClaim(const QString &partialPath, QString *why)
{
    const QByteArray from = nativePath(partialPath);
    const QByteArray to = nativePath(m_path);
#ifdef RENAME_EXCHANGE
    // Swapped atomically, then the file that comes back is checked: the claim is dropped, anything
    // else is swapped back. At no moment is a file of someone else's gone.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        // After the exchange, the partial path holds whatever held the output name.
        const Identity previous = identityOf(partialPath);
        if (previous.emptyFile && previous.device == m_device && previous.inode == m_inode) {
            ::unlink(from.constData());
            return Outcome::Moved;
        }
        // Should the swap back fail (a name moved in this very moment), the other file goes
        // back over this run's result all the same.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0)
            ::rename(from.constData(), to.constData());
        return Outcome::NameTaken;
    }
    // ENOENT here means the claim is gone, so the move falls back to one that replaces nothing.
    if (errno == ENOENT)
        return moveWithoutReplacing(partialPath, why);
    if (!unsupported(errno)) {
        *why = systemError();
        return Outcome::Failed;
    }
#endif
    // Without an exchange, the claim is checked and then renamed over; when the name is empty of
    // any file, the plain move is used.
    if (!isUntouchedClaim())
        return identityOf(m_path).exists ? Outcome::NameTaken
                                         : moveWithoutReplacing(partialPath, why);
    if (::rename(from.constData(), to.constData()) == 0)
        return Outcome::Moved;
    *why = systemError();
    return Outcome::Failed;
}

#endif
