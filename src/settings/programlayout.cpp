/*
 * Works out where one start's files live. ModeFor picks portable or installed from what exists
 * beside the executable. ProgramLayout starts from the native layout of the program folder and,
 * only in the installed mode, replaces the tool, shared, settings, output and state folders with
 * install and per-user locations.
 */
#include "programlayout.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString nativeClean(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
}

// Falls back to a folder under home when Qt reports no writable location for it.
QString userFolder(QStandardPaths::StandardLocation location, const QString &fallback)
{
    const QString folder = QStandardPaths::writableLocation(location);
    return folder.isEmpty() ? QDir::homePath() + fallback : folder;
}

// Qt 6.4 has no standard location for it: XDG_STATE_HOME (kept only when absolute, see
// IgnoreRelativeXdgFolders), else ~/.local/state.
QString userStateFolder()
{
    // An unset variable and an empty one both come back empty, so either takes the fallback.
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : configured;
}

} // namespace

QString InstalledToolFolder(const QString &executableFolder)
{
    // The install folder macro is joined to the slash at compile time, as adjacent string
    // literals.
    return nativeClean(executableFolder + QStringLiteral("/" VELKARIN_INSTALL_TOOL_DIR));
}

QString InstalledSharedFolder(const QString &executableFolder)
{
    return nativeClean(executableFolder + QStringLiteral("/" VELKARIN_INSTALL_SHARED_DIR));
}

ProgramMode ModeFor(const QString &home, const QString &executableFolder)
{
    // A --home, or a data folder beside the executable, makes the mode portable even when the
    // install tool folder also exists; installed needs both of those absent and the tool folder
    // present.
    if (!home.isEmpty() || QFileInfo(executableFolder + QStringLiteral("/data")).isDir())
        return ProgramMode::Portable;
    return QFileInfo(InstalledToolFolder(executableFolder)).isDir() ? ProgramMode::Installed
                                                                    : ProgramMode::Portable;
}

QString ProgramFolder(const QString &home, const QString &executableFolder)
{
    return nativeClean(home.isEmpty() ? executableFolder : home);
}

Layout ProgramLayout(const QString &home, const QString &executableFolder,
                     const QString &workFolder)
{
    Layout layout = Layout::native(ProgramFolder(home, executableFolder), workFolder);
    if (ModeFor(home, executableFolder) == ProgramMode::Portable)
        return layout;
    layout.toolFolder = InstalledToolFolder(executableFolder);
    layout.sharedFolder = InstalledSharedFolder(executableFolder);
    layout.settingsFolder = QDir::toNativeSeparators(
        userFolder(QStandardPaths::GenericConfigLocation, QStringLiteral("/.config"))
        + QStringLiteral("/velkarin"));
    layout.outputFolder = QDir::toNativeSeparators(
        userFolder(QStandardPaths::MoviesLocation, QStringLiteral("/Videos"))
        + QStringLiteral("/Velkarin"));
    layout.stateFolder = QDir::toNativeSeparators(userStateFolder() + QStringLiteral("/velkarin"));
    return layout;
}
