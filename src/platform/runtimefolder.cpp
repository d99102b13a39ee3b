#include "runtimefolder.h"

#include "platform/layout.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

QString PrivateFolderProblem(const QString &path)
{
    // The runtime folder is also kept from other users' eyes: the hand-off socket lies there.
    struct stat status { };
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & 077) != 0)
        return QStringLiteral("%1 is open to other users (mode %2)")
            .arg(path)
            .arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return OwnFolderProblem(path);
}

RuntimeFolder UserRuntimeFolder()
{
    const QString runtime = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (runtime.startsWith(QLatin1Char('/')) && PrivateFolderProblem(runtime).isEmpty())
        return {runtime, {}};
    // Without a runtime folder (su, ssh, cron): a folder of our own in the machine's temporary
    // folder, as tmux and ssh-agent do; it stays on this machine, as the window does.
    const QString own = QDir::tempPath() + QStringLiteral("/velkarin-%1").arg(::geteuid());
    // An existing folder is taken only if it passes the same check as a new one.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        return {{},
                QStringLiteral("cannot create %1: %2")
                    .arg(own, QString::fromLocal8Bit(std::strerror(errno)))};
    if (const QString problem = PrivateFolderProblem(own); !problem.isEmpty())
        return {{},
                problem
                    + QStringLiteral("; remove it, or set XDG_RUNTIME_DIR to a private "
                                     "folder of yours")};
    return {own, {}};
}

#else

// Elsewhere (Windows) the temporary folder is the user's own and the hand-off pipe carries the
// user's access list (QLocalServer::UserAccessOption).
QString PrivateFolderProblem(const QString &path)
{
    return QDir(path).exists() ? QString() : QStringLiteral("%1 is not a folder").arg(path);
}

RuntimeFolder UserRuntimeFolder()
{
    return {QDir::tempPath(), {}};
}

#endif
