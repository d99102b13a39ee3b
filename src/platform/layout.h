#pragma once

#include <QChar>
#include <QString>

// Where the program's files and tools live on one platform. Command builders take a Layout
// so that the Windows and the Linux form of every command can be checked on either system.
struct Layout {
    QString programFolder; // no trailing separator, except at a drive or file-system root
    QChar separator;
    QString workFolder; // the intermediate file and the temporary files live here
    QString executableSuffix;
    // An installed program keeps these apart from its program folder; empty means inside it, as
    // in a portable program folder: the adapters (else program folder + "data"), sound.wav and
    // the help page, setup.ini and options.ini, and the default output folder (else program
    // folder + "output").
    QString toolFolder = {};
    QString sharedFolder = {};
    QString settingsFolder = {};
    QString outputFolder = {};
    // What the program keeps between runs (the saved queue, the logs); empty means the program
    // folder.
    QString stateFolder = {};

    // The tool folder (program folder + separator + "data") + separator + tool + suffix, joined as
    // they stand, so a root program folder gives a doubled separator.
    QString toolPath(const QString &tool) const;
    QString toolImageName(const QString &tool) const { return tool + executableSuffix; }
    QString intermediatePath() const { return workFolder + separator + QStringLiteral("tmp.mp4"); }
    QString inProgramFolder(const QString &name) const { return programFolder + separator + name; }
    QString settingsHome() const
    {
        return settingsFolder.isEmpty() ? programFolder : settingsFolder;
    }
    QString inSettingsFolder(const QString &name) const
    {
        return settingsHome() + separator + name;
    }
    QString stateHome() const { return stateFolder.isEmpty() ? programFolder : stateFolder; }
    // Each converted file's tool output, kept for the user to read.
    QString logFolder() const { return stateHome() + separator + QStringLiteral("logs"); }
    QString inSharedFolder(const QString &name) const
    {
        return (sharedFolder.isEmpty() ? programFolder : sharedFolder) + separator + name;
    }
    QString defaultOutputFolder() const
    {
        return outputFolder.isEmpty() ? inProgramFolder(QStringLiteral("output")) : outputFolder;
    }

    static Layout windows(const QString &programFolder);
    static Layout posix(const QString &programFolder, const QString &workFolder);
    // The layout of the running system, for the given program folder and the running program's
    // own work folder (see WorkFolder).
    static Layout native(const QString &programFolder, const QString &workFolder);
};
