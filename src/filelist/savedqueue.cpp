/*
 * Reads and writes the saved queue as a JSON object holding a version, a files array (path, with
 * failure only when set) and a leftovers object of three string lists. load tells a refused file
 * (not read; the caller is told through *refused) from a damaged one (read, with only *error set).
 * On Unix it opens with O_NOFOLLOW and O_NONBLOCK and checks the open descriptor. save checks the
 * folder and the target before writing whole through QSaveFile. removeLeftovers deletes a recorded
 * name only when its folder and its name form both match.
 */
#include "savedqueue.h"

#include "platform/layout.h"
#include "platform/partialname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int FormatVersion = 1;

QJsonArray toArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Items that are not strings, and empty strings, are dropped; a value that is not an array gives
// an empty list.
QStringList toStrings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString() && !item.toString().isEmpty())
            list << item.toString();
    }
    return list;
}

bool isPlainFile(const QFileInfo &info)
{
    // QFileInfo::isFile follows links, so a link to a plain file would pass without the second
    // test.
    return info.isFile() && !info.isSymLink();
}

} // namespace

// Claims and partials are appended as they are, duplicates kept. Folders are deduplicated by exact
// string, so "a/b" and "a/b/" both stay until removeLeftovers cleans them.
RunLeftovers &RunLeftovers::operator+=(const RunLeftovers &other)
{
    claims += other.claims;
    partials += other.partials;
    for (const QString &folder : other.folders) {
        if (!folders.contains(folder))
            folders << folder;
    }
    return *this;
}

SavedQueue SavedQueue::load(const QString &path, QString *error, bool *refused)
{
    SavedQueue queue;
    // fail returns a fresh empty queue, so entries read before the failure are discarded; *error
    // is set only when a pointer was given.
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
        return SavedQueue();
    };
    auto refuse = [&](const QString &why) {
        if (refused)
            *refused = true;
        return fail(why);
    };
    QFile file;
#ifdef Q_OS_UNIX
    // Not through a link, and without waiting for a writer a FIFO would need.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No file yet: an empty queue, with neither *error nor *refused set.
        if (errno == ENOENT)
            return queue;
        // With O_NOFOLLOW, open fails with ELOOP when the last path component is a symbolic link.
        return refuse(errno == ELOOP ? QStringLiteral("is a link")
                                     : QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat status { };
    QString problem;
    // The checks run on the descriptor already open, so the file examined is the very file that is
    // read. The mask 022 selects the group and other write bits, and the mode is printed in octal
    // with four digits, such as 0664.
    if (::fstat(fd, &status) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(status.st_mode))
        problem = QStringLiteral("is not a plain file");
    else if (status.st_uid != ::geteuid())
        problem = QStringLiteral("belongs to another user (uid %1)").arg(status.st_uid);
    else if ((status.st_mode & 022) != 0)
        problem = QStringLiteral("may be changed by other users (mode %1)")
                      .arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
    else if (status.st_size > MaxFileBytes)
        problem = QStringLiteral("is larger than %1 MB").arg(MaxFileBytes / (1024 * 1024));
    // Closed by hand, because no QFile owns the descriptor yet.
    if (!problem.isEmpty()) {
        ::close(fd);
        return refuse(problem);
    }
    // AutoCloseHandle makes the QFile close fd with itself; if opening fails, it has not taken the
    // descriptor.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
#else
    // Elsewhere only path checks are made, and the size is checked after opening.
    file.setFileName(path);
    if (!file.exists())
        return queue;
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    if (file.size() > MaxFileBytes)
        return refuse(QStringLiteral("is larger than %1 MB").arg(MaxFileBytes / (1024 * 1024)));
#endif
    QJsonParseError parseError;
    // At most MaxFileBytes are read. Bad JSON is a failure, not a refusal.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(MaxFileBytes), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    // A document that is not an object gives an empty root, whose missing version reads as 0 and
    // fails the version test.
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("version")).toInt() != FormatVersion)
        return fail(QStringLiteral("not a saved queue of this version"));
    // Entries without a path are skipped; a missing failure reads as empty, matching what save
    // omits.
    for (const QJsonValue &item : root.value(QLatin1String("files")).toArray()) {
        const QJsonObject object = item.toObject();
        const QString filePath = object.value(QLatin1String("path")).toString();
        if (!filePath.isEmpty())
            queue.entries.append({filePath, object.value(QLatin1String("failure")).toString()});
    }
    const QJsonObject leftovers = root.value(QLatin1String("leftovers")).toObject();
    queue.leftovers.claims = toStrings(leftovers.value(QLatin1String("claims")));
    queue.leftovers.partials = toStrings(leftovers.value(QLatin1String("partials")));
    queue.leftovers.folders = toStrings(leftovers.value(QLatin1String("folders")));
    return queue;
}

bool SavedQueue::save(const QString &path, QString *error) const
{
    QJsonArray files;
    for (const Entry &entry : entries) {
        QJsonObject object{{QLatin1String("path"), entry.path}};
        if (!entry.failure.isEmpty())
            object.insert(QLatin1String("failure"), entry.failure);
        files.append(object);
    }
    const QJsonObject root{
        {QLatin1String("version"), FormatVersion},
        {QLatin1String("files"), files},
        {QLatin1String("leftovers"),
         QJsonObject{{QLatin1String("claims"), toArray(leftovers.claims)},
                     {QLatin1String("partials"), toArray(leftovers.partials)},
                     {QLatin1String("folders"), toArray(leftovers.folders)}}},
    };
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // A non-empty result from MakeOwnFolder is reported as the failure, and nothing is written.
    if (const QString problem = MakeOwnFolder(QFileInfo(path).absolutePath()); !problem.isEmpty())
        return fail(problem);
    // QSaveFile writes through a link to its target; nothing but a plain file is replaced.
    const QFileInfo existing(path);
    // A path that does not exist yet passes this test.
    if (existing.isSymLink() || (existing.exists() && !existing.isFile()))
        return fail(QStringLiteral("is not a plain file"));
    QSaveFile file(path);
    // The chain stops at the first failed step. commit() runs only after a successful write, so
    // the old file stays whenever a step fails.
    if (file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0 && file.commit())
        return true;
    return fail(file.errorString());
}

void SavedQueue::removeLeftovers(const RunLeftovers &leftovers)
{
    QStringList folders;
    for (const QString &folder : leftovers.folders)
        folders << QDir::cleanPath(folder);
    // hasForm selects the name test, HasClaimForm or HasPartialForm, for the kind being removed.
    const auto ours = [&folders](const QFileInfo &info, bool (*hasForm)(const QString &)) {
        return isPlainFile(info) && hasForm(info.fileName())
            && folders.contains(QDir::cleanPath(info.absolutePath()));
    };
    for (const QString &claim : leftovers.claims) {
        const QFileInfo info(QDir::cleanPath(claim));
        // Only an empty claim is removed: size 0 means the tool's output never replaced it.
        if (ours(info, HasClaimForm) && info.size() == 0)
            QFile::remove(info.filePath());
    }
    for (const QString &partial : leftovers.partials) {
        const QFileInfo info(QDir::cleanPath(partial));
        // Partials are removed whatever their size.
        if (ours(info, HasPartialForm))
            QFile::remove(info.filePath());
    }
}
