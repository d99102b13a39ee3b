/*
 * Loads profile files into a ProfileStore and writes, imports and deletes the user's own. load
 * reads the shipped folder first and then the user folder, so in add a user profile with a shipped
 * profile's id replaces it; only user profiles get an entry in m_userPaths, which DeleteOwnProfile
 * goes by. A file that fails to load is kept as a refusal with its path and reason rather than
 * stopping the load.
 */
#include "profilestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

struct ProfileStoreText {
    Q_DECLARE_TR_FUNCTIONS(ProfileStore)
};

// A profile file is small; anything larger is no profile, and is not read whole.
constexpr qint64 MaxProfileBytes = 64 * 1024;

QString canonicalFolder(const QString &folder)
{
    // canonicalFilePath is empty for a folder that does not exist; the cleaned path is compared
    // instead.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

} // namespace

QString ProfileRefusal::text() const
{
    return path + QStringLiteral(": ") + reason;
}

std::optional<Profile> LoadProfileFile(const QString &path, ProfileRefusal *refusal)
{
    // A null refusal pointer just drops the reason.
    const auto refuse = [&](const QString &reason) -> std::optional<Profile> {
        if (refusal)
            *refusal = {path, reason};
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // Checked on the open file before readAll, so an oversized file is never read into memory.
    if (file.size() > MaxProfileBytes)
        return refuse(ProfileStoreText::tr("文件过大（超过 %1 KiB）").arg(MaxProfileBytes / 1024));
    const ProfileParse parse = ParseProfile(file.readAll());
    if (!parse.profile)
        return refuse(parse.error);
    return parse.profile;
}

QString ShippedProfileFolder(const Layout &layout)
{
    return layout.location(Location::SharedProfiles);
}

QString UserProfileFolder(const Layout &layout)
{
    return layout.location(Location::UserProfiles);
}

ProfileStore ProfileStore::load(const Layout &layout)
{
    return load(ShippedProfileFolder(layout), UserProfileFolder(layout));
}

ProfileStore ProfileStore::load(const QString &shippedFolder, const QString &userFolder)
{
    ProfileStore store;
    // Shipped first: add lets a later profile replace an earlier one of the same id, so the user's
    // replaces the shipped one.
    store.readFolder(shippedFolder, false);
    // A portable program folder keeps both in one folder; its profiles then count as shipped.
    if (canonicalFolder(shippedFolder) != canonicalFolder(userFolder))
        store.readFolder(userFolder, true);
    return store;
}

void ProfileStore::readFolder(const QString &folder, bool users)
{
    // An empty folder path reads nothing; QDir would otherwise take it as the current directory.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    QList<Loaded> loaded;
    // Only regular files ending in .json, in name order; any other file is ignored rather than
    // refused.
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        ProfileRefusal refusal;
        const QString path = QDir::toNativeSeparators(dir.filePath(name));
        if (const std::optional<Profile> profile = LoadProfileFile(path, &refusal))
            loaded << Loaded{*profile, path};
        else
            m_refusals << refusal;
    }
    // Adding in id order keeps each folder's profiles ordered by id, whatever their file names.
    std::sort(loaded.begin(), loaded.end(),
              [](const Loaded &a, const Loaded &b) { return a.profile.id < b.profile.id; });
    for (const Loaded &one : std::as_const(loaded))
        add(one, users);
}

void ProfileStore::add(const Loaded &loaded, bool users)
{
    // Removing the old entry before appending keeps each id once; a replaced profile moves to the
    // end of the list.
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        if (m_profiles[i].id == loaded.profile.id) {
            m_profiles.removeAt(i);
            break;
        }
    }
    m_profiles << loaded.profile;
    // Only user profiles get a path, so DeleteOwnProfile can never remove a shipped file.
    if (users)
        m_userPaths.insert(loaded.profile.id, loaded.path);
}

QStringList ProfileStore::ids() const
{
    QStringList ids;
    for (const Profile &profile : m_profiles)
        ids << profile.id;
    return ids;
}

std::optional<Profile> ProfileStore::find(const QString &id) const
{
    for (const Profile &profile : m_profiles)
        if (profile.id == id)
            return profile;
    return std::nullopt;
}

QString ExportProfile(const Profile &profile, const QString &path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was; an empty text means success.
    if (!file.open(QIODevice::WriteOnly) || file.write(ProfileJson(profile)) < 0 || !file.commit())
        return file.errorString();
    return {};
}

std::optional<Profile> ImportProfile(const QString &path, const QString &userFolder,
                                     ProfileRefusal *refusal)
{
    const std::optional<Profile> profile = LoadProfileFile(path, refusal);
    if (!profile)
        return std::nullopt;
    // Saved as the id plus ".json" in the user folder, replacing a file of that name there.
    if (const ProfileRefusal saved = SaveOwnProfile(*profile, userFolder);
        !saved.reason.isEmpty()) {
        if (refusal)
            *refusal = saved;
        return std::nullopt;
    }
    return profile;
}

ProfileRefusal SaveOwnProfile(const Profile &profile, const QString &userFolder)
{
    const QString target
        = QDir::toNativeSeparators(QDir(userFolder).filePath(profile.id + QStringLiteral(".json")));
    // Creates the folder and any parents; an existing folder counts as success.
    if (!QDir().mkpath(userFolder))
        return {target, ProfileStoreText::tr("无法创建文件夹 %1").arg(userFolder)};
    return {target, ExportProfile(profile, target)};
}

ProfileRefusal DeleteOwnProfile(const ProfileStore &store, const QString &id)
{
    const QString path = store.userPath(id);
    // An id with no user file, shipped or unknown, is no error and removes nothing.
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.remove())
        return {path, file.errorString()};
    return {};
}
