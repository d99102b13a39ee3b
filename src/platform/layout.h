#pragma once

#include <QChar>
#include <QString>

// Every file and folder the program reads or keeps, by what it is for; Layout::location() says
// where it lies, in the portable and in the installed mode alike.
enum class Location {
    Setup, // setup.ini: the last used choices
    Options, // options.ini
    Batch, // batch.ini: how batches run
    SavedQueue, // the queue kept between two starts of the window
    Logs, // each converted file's tool output, kept for the user to read
    WorkRoot, // where each running program makes its private work folder (see WorkFolder)
    Sound, // sound.wav, played when a batch ends
    Help, // the help page in Chinese
    EnglishHelp, // the help page in English
    SharedProfiles, // the profiles shipped with the program
    UserProfiles, // the user's own profiles (apart from the shipped ones in a portable folder)
    ChosenProfile, // profile.ini: the profile the window was left with (setup.ini keeps the nine)
    DefaultOutput, // the output folder until the user picks one
};

// Portable: one program folder holds the adapters' data/ folder, the shared files and the
// settings (the build tree, an unpacked folder, or --home). Installed: the executable runs from
// the install layout (bin/velkarin beside the private adapter folder), and the settings live in
// the user's configuration folder. The layout decides, not write permission: root can write
// anywhere.
enum class ProgramMode { Portable, Installed };

// Where the program's files and tools live on one platform. Command builders take a Layout
// so that the Windows and the Linux form of every command can be checked on either system.
struct Layout {
    QString programFolder; // no trailing separator, except at a drive or file-system root
    QChar separator;
    QString workFolder; // the intermediate file and the temporary files live here
    QString executableSuffix;
    // An installed program keeps these apart from its program folder; empty means inside it, as
    // in a portable program folder: the adapters (else program folder + "data"), the shared files
    // (sound, help, shipped profiles), the settings files, the default output folder (else
    // program folder + "output"), and what is kept between runs (the saved queue, the logs).
    QString toolFolder = {};
    QString sharedFolder = {};
    QString settingsFolder = {};
    QString outputFolder = {};
    QString stateFolder = {};

    // The one answer to where a program file lives; nothing else builds such a path.
    QString location(Location which) const;

    // The tool folder (program folder + separator + "data") + separator + tool + suffix, joined as
    // they stand, so a root program folder gives a doubled separator.
    QString toolPath(const QString &tool) const;
    QString toolImageName(const QString &tool) const { return tool + executableSuffix; }
    QString intermediatePath() const { return workFolder + separator + QStringLiteral("tmp.mp4"); }

    // Empty when the folder that keeps the saved queue and the logs may be used: it and its logs
    // folder, where they exist, are real folders (not links) of this user that no one else may
    // change. Otherwise why not, in one line for the user; the queue is then neither restored nor
    // saved and no log is written.
    QString stateProblem() const;

    static Layout windows(const QString &programFolder);
    static Layout posix(const QString &programFolder, const QString &workFolder);
    // The layout of the running system, for the given program folder and the running program's
    // own work folder (see WorkFolder).
    static Layout native(const QString &programFolder, const QString &workFolder);

    // The layout of one start: the program folder is the one --home gives (when not empty), else
    // the executable's folder; the installed folders are filled in for the installed mode. The
    // work folder is left for the caller to make (inside location(Location::WorkRoot)). Nothing
    // is created: the settings folder of the installed mode appears with the first save into it.
    static Layout forProgram(const QString &home, const QString &executableFolder);
    static ProgramMode modeFor(const QString &home, const QString &executableFolder);
    // The program folder of one start, absolute, cleaned, with native separators.
    static QString programFolderFor(const QString &home, const QString &executableFolder);
};

// Empty when path is a real folder (not a link) of this user that no one else may change (the
// group and others may read it); otherwise what is wrong with it. Whoever may change a folder
// can put a link or a file of their choosing where the program reads or writes.
QString OwnFolderProblem(const QString &path);

// Makes the folder when missing (its parents as needed, itself private to the user), then checks
// it as OwnFolderProblem does.
QString MakeOwnFolder(const QString &path);

// The XDG rules say a base folder given as a relative path is invalid and to be ignored. Qt takes
// such a value as it stands (relative to whatever folder the program runs in), so these variables
// are dropped from the environment at start, before anything reads them: Qt and every child
// process then use the defaults below the home folder.
void IgnoreRelativeXdgFolders();
