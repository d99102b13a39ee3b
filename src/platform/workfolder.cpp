#include "workfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The messages' translation context.
struct Messages {
    Q_DECLARE_TR_FUNCTIONS(WorkFolder)
};

const QString FolderPrefix = QStringLiteral("velkarin-");
const QString OwnerLockName = QStringLiteral("owner.lock");

// A folder whose lock was never written (the program died right after making it) is left this
// long before it counts as stale, so that a program still starting up keeps its folder.
constexpr int UnlockedGraceSeconds = 600;

bool isStale(const QString &folder)
{
    const QString lockPath = folder + QLatin1Char('/') + OwnerLockName;
    if (!QFileInfo::exists(lockPath)) {
        const QDateTime made = QFileInfo(folder).lastModified();
        return made.secsTo(QDateTime::currentDateTime()) > UnlockedGraceSeconds;
    }
    QLockFile lock(lockPath);
    // Only a dead owner makes the lock stale, never its age: a window may run for days.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return false;
    lock.unlock();
    return true;
}

} // namespace

int WorkFolder::SweepStale(const QString &root)
{
    int removed = 0;
    const QFileInfoList folders = QDir(root).entryInfoList(
        {FolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        // Only real folders of this user: a link or another user's folder is not ours to remove.
        if (folder.isSymLink() || folder.ownerId() != QFileInfo(root).ownerId())
            continue;
        if (isStale(folder.absoluteFilePath())
            && QDir(folder.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

WorkFolder::WorkFolder(const QString &root)
{
    if (!QFileInfo::exists(root)) {
        // Made by us, so ours to keep private; a folder that already exists is left as it is.
        if (!QDir().mkpath(root)) {
            m_error = Messages::tr("无法创建工作目录 %1").arg(QDir::toNativeSeparators(root));
            return;
        }
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    SweepStale(root);

    // mkdtemp: a new name nobody else holds, mode 0700.
    QTemporaryDir folder(root + QLatin1Char('/') + FolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        m_error = Messages::tr("无法在 %1 中创建文件夹：%2")
                      .arg(QDir::toNativeSeparators(root), folder.errorString());
        return;
    }
    auto lock = std::make_unique<QLockFile>(folder.filePath(OwnerLockName));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        m_error = Messages::tr("无法锁定工作目录 %1").arg(QDir::toNativeSeparators(folder.path()));
        return;
    }
    folder.setAutoRemove(false);
    m_lock = std::move(lock);
    m_path = QDir::toNativeSeparators(folder.path());
}

WorkFolder::~WorkFolder()
{
    if (m_path.isEmpty())
        return;
    m_lock->unlock();
    QDir(m_path).removeRecursively();
}
