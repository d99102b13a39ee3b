#include "layout.h"

#include <QDir>

QString Layout::toolPath(const QString &tool) const
{
    const QString folder
        = toolFolder.isEmpty() ? programFolder + separator + QStringLiteral("data") : toolFolder;
    return folder + separator + toolImageName(tool);
}

Layout Layout::windows(const QString &programFolder)
{
    return {programFolder, QLatin1Char('\\'), QStringLiteral("c:\\tmp"), QStringLiteral(".exe")};
}

Layout Layout::posix(const QString &programFolder, const QString &workFolder)
{
    return {programFolder, QLatin1Char('/'), workFolder, QString()};
}

Layout Layout::native(const QString &programFolder, const QString &workFolder)
{
#ifdef Q_OS_WIN
    Layout layout = windows(QDir::toNativeSeparators(programFolder));
    layout.workFolder = QDir::toNativeSeparators(workFolder);
    return layout;
#else
    return posix(programFolder, workFolder);
#endif
}
