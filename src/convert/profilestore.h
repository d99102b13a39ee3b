#pragma once

#include "convert/profile.h"
#include "platform/layout.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A profile file that was not taken, and why.
struct ProfileRefusal {
    QString path;
    QString reason;

    // "PATH: REASON", as the program reports it.
    QString text() const;
};

// Reads a profile file; nothing, with the refusal set, when it cannot be read or is not valid.
std::optional<Profile> LoadProfileFile(const QString &path, ProfileRefusal *refusal);

// The profiles of one start: the shipped ones, then the user's own (which replace a shipped one
// of the same id). Every *.json of each folder is read; a file that is not a valid profile is
// refused with its path and the reason, and the others load all the same.
class ProfileStore {
public:
    ProfileStore() = default;
    // shippedFolder: beside the help pages; userFolder: in the settings folder. They may be the
    // same folder (portable), which is then read once.
    static ProfileStore load(const QString &shippedFolder, const QString &userFolder);
    // The folders of a layout: "profiles" in the shared folder and in the settings folder.
    static ProfileStore load(const Layout &layout);

    // Shipped ones first (in their files' name order), then the user's own.
    const QList<Profile> &profiles() const { return m_profiles; }
    const QList<ProfileRefusal> &refusals() const { return m_refusals; }
    std::optional<Profile> find(const QString &id) const;
    bool isUsers(const QString &id) const { return m_userPaths.contains(id); }
    // The ids in use, the user's own among them.
    QStringList ids() const;
    // The file a profile of the user's own was read from; empty for any other id.
    QString userPath(const QString &id) const { return m_userPaths.value(id); }

private:
    struct Loaded {
        Profile profile;
        QString path;
    };
    void readFolder(const QString &folder, bool users);
    void add(const Loaded &loaded, bool users);

    QList<Profile> m_profiles;
    QList<ProfileRefusal> m_refusals;
    QHash<QString, QString> m_userPaths; // id -> its file
};

// Where a layout keeps the shipped profiles and the user's own.
QString ShippedProfileFolder(const Layout &layout);
QString UserProfileFolder(const Layout &layout);

// Writes the profile to path as its file holds it (replacing what is there); an empty text, or
// why it could not be written.
QString ExportProfile(const Profile &profile, const QString &path);

// Writes a profile of the user's own into their folder as ID.json (the folder made as needed),
// replacing one of the same id; where and why it could not be written, or an empty reason.
ProfileRefusal SaveOwnProfile(const Profile &profile, const QString &userFolder);

// Removes the file of a profile of the user's own; nothing for any other id. Where and why it
// could not be removed, or an empty reason.
ProfileRefusal DeleteOwnProfile(const ProfileStore &store, const QString &id);

// Copies a valid profile file into the user's folder as ID.json (made as needed), replacing a
// profile of the user's own with that id; the profile, or nothing with the refusal set.
std::optional<Profile> ImportProfile(const QString &path, const QString &userFolder,
                                     ProfileRefusal *refusal);
