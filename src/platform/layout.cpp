/*
 * Resolves where each program file lies from a Layout's folders, with every empty optional folder
 * falling back to the program folder. forProgram builds one start's Layout: the native form of the
 * program folder, plus, in installed mode, the tool and shared folders beside the executable and
 * user folders for settings, output and state. IgnoreRelativeXdgFolders must run before anything
 * reads the XDG variables, because userStateFolder and QStandardPaths take them as they stand.
 * OwnFolderProblem and MakeOwnFolder guard the state folders: on POSIX the folder must be a real
 * folder owned by the effective user and writable by no one else.
 */
#include "layout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Relative paths resolve against the current folder, and "." and ".." parts collapse: "bin/../opt"
// run from /home/u gives /home/u/opt.
QString nativeClean(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
}

// Qt reports an empty string when it has no writable location; the home folder plus fallback (such
// as "/.config") is used instead.
QString userFolder(QStandardPaths::StandardLocation location, const QString &fallback)
{
    const QString folder = QStandardPaths::writableLocation(location);
    return folder.isEmpty() ? QDir::homePath() + fallback : folder;
}

// Qt 6.4 has no standard location for it: XDG_STATE_HOME (kept only when absolute, see
// IgnoreRelativeXdgFolders), else ~/.local/state.
QString userStateFolder()
{
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : configured;
}

// VELKARIN_WORK_DIR when set, else a folder in the user's cache.
QString userWorkRoot()
{
    // Only cleaned, not made absolute; Location::WorkRoot converts its separators.
    const QString configured = qEnvironmentVariable("VELKARIN_WORK_DIR");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    // With a cache of ~/.cache this gives ~/.cache/velkarin/work.
    return base + QStringLiteral("/velkarin/work");
}

QString installedToolFolder(const QString &executableFolder)
{
    // The macro is joined to "/" as a string literal at compile time, so it must expand to one;
    // cleaning collapses any ".." in it.
    return nativeClean(executableFolder + QStringLiteral("/" VELKARIN_INSTALL_TOOL_DIR));
}

QString installedSharedFolder(const QString &executableFolder)
{
    return nativeClean(executableFolder + QStringLiteral("/" VELKARIN_INSTALL_SHARED_DIR));
}

bool exists(const QString &path)
{
    // A dangling link exists too: it is what stands in the folder's place.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString Layout::location(Location which) const
{
    // In a portable layout all three are empty, so settings, shared files and state all land in
    // the program folder.
    const QString settings = settingsFolder.isEmpty() ? programFolder : settingsFolder;
    const QString shared = sharedFolder.isEmpty() ? programFolder : sharedFolder;
    const QString state = stateFolder.isEmpty() ? programFolder : stateFolder;
    // Joins with the layout's own separator, so a Windows layout gives backslash paths on any
    // system.
    const auto in
        = [this](const QString &folder, const QString &name) { return folder + separator + name; };
    switch (which) {
    case Location::Setup:
        return in(settings, QStringLiteral("setup.ini"));
    case Location::Options:
        return in(settings, QStringLiteral("options.ini"));
    case Location::Batch:
        return in(settings, QStringLiteral("batch.ini"));
    case Location::SavedQueue: {
        if (stateFolder.isEmpty())
            return in(programFolder, QStringLiteral("queue.json"));
        // Named after the program folder, so each program folder keeps its own queue.
        const QByteArray key
            = QCryptographicHash::hash(programFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
        return in(stateFolder, QStringLiteral("queue-%1.json").arg(QLatin1String(key.left(16))));
    }
    case Location::Logs:
        return in(state, QStringLiteral("logs"));
    case Location::WorkRoot:
        // Ignores the layout's folders and separator: it depends only on the environment and the
        // user's cache.
        return QDir::toNativeSeparators(userWorkRoot());
    case Location::Sound:
        return in(shared, QStringLiteral("sound.wav"));
#ifdef Q_OS_WIN
    case Location::Help:
    case Location::EnglishHelp:
        // Windows has one compiled help file for both languages.
        return in(shared, QStringLiteral("help.chm"));
#else
    case Location::Help:
        return in(shared, QStringLiteral("help/index.html"));
    case Location::EnglishHelp:
        return in(shared, QStringLiteral("help/index.en.html"));
#endif
    case Location::SharedProfiles:
        return in(shared, QStringLiteral("profiles"));
    case Location::UserProfiles:
        // A portable program folder holds the shipped ones too: the user's own stay apart, so
        // that they can be told from the shipped ones, listed last and deleted.
        return in(settings,
                  settings == shared ? QStringLiteral("user-profiles")
                                     : QStringLiteral("profiles"));
    case Location::ChosenProfile:
        return in(settings, QStringLiteral("profile.ini"));
    case Location::DefaultOutput:
        // Portable gives programFolder/output; installed gives the user's videos folder.
        return outputFolder.isEmpty() ? in(programFolder, QStringLiteral("output")) : outputFolder;
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString Layout::toolPath(const QString &tool) const
{
    const QString folder
        = toolFolder.isEmpty() ? programFolder + separator + QStringLiteral("data") : toolFolder;
    return folder + separator + toolImageName(tool);
}

QString Layout::stateProblem() const
{
    // A folder not made yet is made private to the user by the first save into it.
    for (const QString &folder :
         {stateFolder.isEmpty() ? programFolder : stateFolder, location(Location::Logs)}) {
        if (!exists(folder))
            continue;
        if (const QString problem = OwnFolderProblem(folder); !problem.isEmpty())
            return problem;
    }
    return {};
}

Layout Layout::windows(const QString &programFolder)
{
    // The work folder and suffix are fixed here; native replaces the work folder with the
    // caller's.
    return {programFolder, QLatin1Char('\\'), QStringLiteral("c:\\tmp"), QStringLiteral(".exe")};
}

Layout Layout::posix(const QString &programFolder, const QString &workFolder)
{
    return {programFolder, QLatin1Char('/'), workFolder, QString()};
}

Layout Layout::native(const QString &programFolder, const QString &workFolder)
{
#ifdef Q_OS_WIN
    // Both folders get backslashes, matching the separator this layout joins with.
    Layout layout = windows(QDir::toNativeSeparators(programFolder));
    layout.workFolder = QDir::toNativeSeparators(workFolder);
    return layout;
#else
    return posix(programFolder, workFolder);
#endif
}

ProgramMode Layout::modeFor(const QString &home, const QString &executableFolder)
{
    // A --home, or a data/ folder beside the executable (build tree, unpacked folder), means
    // portable even when the installed tool folder also exists.
    if (!home.isEmpty() || QFileInfo(executableFolder + QStringLiteral("/data")).isDir())
        return ProgramMode::Portable;
    // Installed only when the private adapter folder of the install layout is present; otherwise
    // portable.
    return QFileInfo(installedToolFolder(executableFolder)).isDir() ? ProgramMode::Installed
                                                                    : ProgramMode::Portable;
}

QString Layout::programFolderFor(const QString &home, const QString &executableFolder)
{
    // A non-empty home wins over the executable's folder.
    return nativeClean(home.isEmpty() ? executableFolder : home);
}

Layout Layout::forProgram(const QString &home, const QString &executableFolder)
{
    // The work folder stays empty; the caller sets it after making it under Location::WorkRoot.
    Layout layout = native(programFolderFor(home, executableFolder), QString());
    // Returned with every optional folder empty, so location() keeps everything in the program
    // folder.
    if (modeFor(home, executableFolder) == ProgramMode::Portable)
        return layout;
    layout.toolFolder = installedToolFolder(executableFolder);
    layout.sharedFolder = installedSharedFolder(executableFolder);
    // For example ~/.config/velkarin, or home + "/.config/velkarin" when Qt has no configuration
    // location.
    layout.settingsFolder = QDir::toNativeSeparators(
        userFolder(QStandardPaths::GenericConfigLocation, QStringLiteral("/.config"))
        + QStringLiteral("/velkarin"));
    layout.outputFolder = QDir::toNativeSeparators(
        userFolder(QStandardPaths::MoviesLocation, QStringLiteral("/Videos"))
        + QStringLiteral("/Velkarin"));
    // $XDG_STATE_HOME/velkarin, else ~/.local/state/velkarin; the logs folder goes inside it.
    layout.stateFolder = QDir::toNativeSeparators(userStateFolder() + QStringLiteral("/velkarin"));
    return layout;
}

void IgnoreRelativeXdgFolders()
{
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        // Not QDir::isRelativePath: it takes ":name" for an absolute resource path.
        const QString value = qEnvironmentVariable(name);
        // Only a value starting with '/' is kept; XDG_STATE_HOME=state is dropped, so
        // userStateFolder falls back to ~/.local/state. An empty value is left as it is.
        if (!value.isEmpty() && !value.startsWith(QLatin1Char('/')))
            qunsetenv(name);
    }
}

#ifdef Q_OS_UNIX

// The order matters: lstat does not follow links, so a link is refused before its target could be
// judged.
QString OwnFolderProblem(const QString &path)
{
    struct stat status { };
    // lstat: a link is refused, whoever made it and wherever it leads.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    // A dangling link reaches this check as well, since lstat succeeds on the link itself.
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("%1 is a link, not a folder").arg(path);
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    // Compares with the effective user id, so a program run as root refuses a folder of an
    // ordinary user.
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(path).arg(status.st_uid);
    // 022 is the group and others write bits: mode 0775 gives 020 and is refused, reported as
    // "mode 0775"; 0755 passes.
    if ((status.st_mode & 022) != 0)
        return QStringLiteral("%1 may be changed by other users (mode %2)")
            .arg(path)
            .arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return {};
}

QString MakeOwnFolder(const QString &path)
{
    // A dangling link counts as existing, so nothing is made in its place and the check below
    // refuses it.
    if (!exists(path)) {
        // Parents get mkpath's default permissions; only the last folder is made private.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Made by us, so private; an existing folder is only checked, never changed.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("cannot create %1: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return OwnFolderProblem(path);
}

#else

// Elsewhere (Windows) the user's folders carry the user's access list.
QString OwnFolderProblem(const QString &path)
{
    // Only checks that a folder is there; ownership is left to the access list.
    return QFileInfo(path).isDir() ? QString() : QStringLiteral("%1 is not a folder").arg(path);
}

QString MakeOwnFolder(const QString &path)
{
    // A failed mkpath is not reported by itself; the check that follows then reports that the
    // folder is missing.
    QDir().mkpath(path);
    return OwnFolderProblem(path);
}

#endif
