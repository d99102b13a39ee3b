#include "savedqueue.h"

#include "platform/partialname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

constexpr int FormatVersion = 1;

QJsonArray toArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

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
    return info.isFile() && !info.isSymLink();
}

} // namespace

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

SavedQueue SavedQueue::load(const QString &path, QString *error)
{
    SavedQueue queue;
    QFile file(path);
    if (!file.exists())
        return queue;
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
        return SavedQueue();
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("version")).toInt() != FormatVersion)
        return fail(QStringLiteral("not a saved queue of this version"));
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
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0 && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

void SavedQueue::removeLeftovers(const RunLeftovers &leftovers)
{
    QStringList folders;
    for (const QString &folder : leftovers.folders)
        folders << QDir::cleanPath(folder);
    const auto ours = [&folders](const QFileInfo &info, bool (*hasForm)(const QString &)) {
        return isPlainFile(info) && hasForm(info.fileName())
            && folders.contains(QDir::cleanPath(info.absolutePath()));
    };
    for (const QString &claim : leftovers.claims) {
        const QFileInfo info(QDir::cleanPath(claim));
        if (ours(info, HasClaimForm) && info.size() == 0)
            QFile::remove(info.filePath());
    }
    for (const QString &partial : leftovers.partials) {
        const QFileInfo info(QDir::cleanPath(partial));
        if (ours(info, HasPartialForm))
            QFile::remove(info.filePath());
    }
}
