#include "layout.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString Layout::toolPath(const QString &tool) const
{
    return programFolder + separator + QStringLiteral("data") + separator + toolImageName(tool);
}

Layout Layout::windows(const QString &programFolder)
{
    return {programFolder, QLatin1Char('\\'), QStringLiteral("c:\\tmp"), QStringLiteral(".exe")};
}

Layout Layout::posix(const QString &programFolder, const QString &workFolder)
{
    return {programFolder, QLatin1Char('/'), workFolder, QString()};
}

Layout Layout::native(const QString &programFolder)
{
#ifdef Q_OS_WIN
    return windows(QDir::toNativeSeparators(programFolder));
#else
    return posix(programFolder, nativeWorkFolder());
#endif
}

QString nativeWorkFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\tmp");
#else
    // A fixed name in the world-writable /tmp could be taken over by another user; a folder in
    // the user's own cache cannot.
    const QString override = qEnvironmentVariable("VELKARIN_WORK_DIR");
    if (!override.isEmpty())
        return QDir::cleanPath(override);
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/velkarin/work");
#endif
}
