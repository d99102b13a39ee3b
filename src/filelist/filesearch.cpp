/*
 * Walks a folder tree depth first and collects the names that match the wanted kind, with a
 * QObject wrapper that runs the walk on a worker thread. On Unix each folder is read with
 * opendir/readdir, and the native byte path is carried beside the display path so a folder is
 * opened by the bytes the system gave. Elsewhere QDirIterator lists each folder. FindFiles pops
 * one folder at a time from an explicit stack, lists it, and pushes its subfolders back.
 * FileSearch copies its parameters into the thread's lambda and shares the cancel flag and the
 * result list with it through shared pointers.
 */
#include "filesearch.h"

#include "filelist/mediafiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Bytes are compared directly; OR with 0x20 folds an ASCII capital to lower case, so ".FLV" and
// ".Flv" match, and a name shorter than four bytes never does.
bool hasFlvSuffix(const char *name, std::size_t length)
{
    if (length < 4)
        return false;
    const char *tail = name + length - 4;
    return tail[0] == '.' && (tail[1] | 0x20) == 'f' && (tail[2] | 0x20) == 'l'
        && (tail[3] | 0x20) == 'v';
}

bool matches(SearchFor kind, const char *name, std::size_t length)
{
    if (kind == SearchFor::Flv)
        return hasFlvSuffix(name, length);
    // The media test works on the name decoded with the local file-name encoding.
    return IsMediaFileName(QFile::decodeName(QByteArray::fromRawData(name, qsizetype(length))));
}

bool isCancelled(const std::atomic<bool> *cancelled)
{
    // A null pointer means the search cannot be cancelled.
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

#ifdef Q_OS_UNIX

struct Pending {
    QString folder; // as the results name it (the caller's separator)
    QByteArray native; // as the system opens it
};

// Lists one folder: appends its matching files to found, returns its subfolders in listing order.
std::vector<Pending> listFolder(const Pending &folder, QChar separator, SearchFor kind,
                                QStringList &found)
{
    std::vector<Pending> subfolders;
    DIR *dir = ::opendir(folder.native.constData());
    if (!dir)
        return subfolders; // a folder that cannot be listed contributes nothing
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        const std::size_t length = std::strlen(name);
        unsigned char type = entry->d_type;
        QByteArray nativePath;
        // Some file systems report DT_UNKNOWN, so lstat settles the type; if lstat fails, the type
        // stays unknown and the entry is tested as a file.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            nativePath = folder.native + '/' + QByteArray(name, qsizetype(length));
            struct stat info;
            if (type == DT_UNKNOWN && ::lstat(nativePath.constData(), &info) == 0) {
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
            }
            // A link to a folder is neither searched nor listed; a link to a file is a file.
            if (type == DT_LNK) {
                // stat follows the link, so only a link whose target is a folder is skipped; a
                // broken link, where stat fails, is treated as a file.
                if (::stat(nativePath.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                    continue;
                type = DT_REG;
            }
        }
        if (type == DT_DIR) {
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            // The native path is built here only when the link or unknown branch above did not
            // already build it.
            if (nativePath.isEmpty())
                nativePath = folder.native + '/' + QByteArray(name, qsizetype(length));
            subfolders.push_back(
                {folder.folder + separator + QFile::decodeName(name), std::move(nativePath)});
        } else if (matches(kind, name, length)) {
            found.append(folder.folder + separator + QFile::decodeName(name));
        }
    }
    ::closedir(dir);
    return subfolders;
}

#else

bool matches(SearchFor kind, const QString &name)
{
    if (kind == SearchFor::Flv)
        return name.size() >= 4 && name.right(4).compare(u".flv", Qt::CaseInsensitive) == 0;
    return IsMediaFileName(name);
}

struct Pending {
    QString folder;
};

std::vector<Pending> listFolder(const Pending &folder, QChar separator, SearchFor kind,
                                QStringList &found)
{
    std::vector<Pending> subfolders;
    // Hidden and System entries are included, so this lists what readdir lists on Unix.
    QDirIterator it(folder.folder,
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (info.isDir()) {
            // Links and junctions to folders are neither searched nor reported as files.
            if (!info.isSymLink() && !info.isJunction())
                subfolders.push_back({folder.folder + separator + name});
        } else if (matches(kind, name)) {
            found.append(folder.folder + separator + name);
        }
    }
    return subfolders;
}

#endif

} // namespace

QStringList FindFiles(const QString &folder, QChar separator, SearchFor kind,
                      const std::atomic<bool> *cancelled)
{
    QStringList found;
#ifdef Q_OS_UNIX
    std::vector<Pending> stack{{folder, QFile::encodeName(folder)}};
#else
    std::vector<Pending> stack{{folder}};
#endif
    // An explicit stack instead of recursion: a very deep tree cannot exhaust the thread's stack.
    while (!stack.empty() && !isCancelled(cancelled)) {
        const Pending current = std::move(stack.back());
        stack.pop_back();
        std::vector<Pending> subfolders = listFolder(current, separator, kind, found);
        // Pushing in reverse puts the first-listed subfolder on top, so subfolders are searched in
        // listing order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            stack.push_back(std::move(*it));
    }
    return found;
}

FileSearch::FileSearch(const QString &folder, QChar separator, SearchFor kind, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_separator(separator)
    , m_kind(kind)
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
}

FileSearch::~FileSearch()
{
    if (m_thread) {
        m_cancelled->store(true);
        m_thread->wait(); // the worker checks the flag once per folder
        delete m_thread;
    }
}

void FileSearch::start()
{
    // A second start while running does nothing; once finished has cleared m_thread, start runs a
    // new search.
    if (m_thread)
        return;
    // The result lives in shared storage so that both the worker lambda and the finished handler
    // can reach it.
    auto result = std::make_shared<QStringList>();
    m_thread = QThread::create(
        [folder = m_folder, separator = m_separator, kind = m_kind, cancelled = m_cancelled,
         result] { *result = FindFiles(folder, separator, kind, cancelled.get()); });
    // QThread::finished is emitted on the worker thread; with this object as context, the handler
    // runs on this object's thread after the worker has stopped writing the result.
    connect(m_thread, &QThread::finished, this, [this, result] {
        // deleteLater, because the thread object is the sender of the signal being handled.
        m_thread->deleteLater();
        m_thread = nullptr;
        emit finished(*result);
    });
    m_thread->start();
}

QStringList SubfoldersBelow(const QString &folder, const QStringList &paths, QChar separator)
{
    // The trailing separator keeps "/a/bc/x" from counting as below "/a/b".
    const QString root = folder.endsWith(separator) ? folder : folder + separator;
    QStringList subfolders;
    for (const QString &path : paths) {
        const qsizetype last = path.lastIndexOf(separator);
        // With folder "/m", "/m/x/y/f.mp4" gives "x/y", while "/m/f.mp4" (last separator at 2,
        // root size 3) and any path outside the folder give an empty string.
        subfolders << (path.startsWith(root) && last >= root.size()
                           ? path.mid(root.size(), last - root.size())
                           : QString());
    }
    return subfolders;
}
