#pragma once

#include "convert/conversionsettings.h"
#include "convert/profilestore.h"
#include "settings/batchsetup.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the program was asked to do on its command line.
struct CommandLineRequest {
    enum class Mode { Window, Batch, DryRun, Formats, ExportProfile, Help, Version, UsageError };

    Mode mode = Mode::Window;
    QString home; // program folder given by --home, else empty
    QString language; // "zh" or "en" given by --lang, else empty
    QString error; // the one-line usage error
    QStringList files; // absolute input paths, files and folders to queue
    std::optional<OutputFormat> format;
    QString profileId; // --format naming no format of the nine: a profile's id, for ResolveProfile
    QString profileFile; // --profile FILE
    QString quality; // --quality STEP
    QString exportId; // --export-profile ID (the file is the one file argument)
    std::optional<Profile> profile; // set by ResolveProfile
    std::optional<QString> outputFolder;
    std::optional<QString> frameSize;
    std::optional<QString> videoBitrate;
    std::optional<QString> frameRate;
    std::optional<QString> sampleRate;
    std::optional<QString> audioBitrate;
    std::optional<int> channelIndex;
    std::optional<int> jobs; // --jobs: files converted at once
    bool onePass = false; // --one-pass
    bool jsonProgress = false; // --progress json: each file's progress as JSON lines on stdout
    bool showFfmpeg = false; // --ffmpeg: --dry-run shows each adapter's FFmpeg command too
    bool noKeepDate = false; // --no-keep-date
    QString hardware = QStringLiteral("off"); // --hw: "off", "auto" or one of HardwareKinds()
    bool measure = false; // --measure
    std::optional<qint64> sizeLimit; // --target-size, in bytes
    std::optional<std::optional<double>> loudness; // --loudness: LUFS, or none for off
    std::optional<OutputNaming> naming; // --name source|time, else batch.ini's choice

    // Applies --format (with its preset) or the profile, and then the single-box options.
    void applyTo(ConversionSettings &settings) const;
    // The settings as above, then the batch choices over batch.ini's.
    void applyTo(BatchSetup &setup) const;
    // One note for each box option given that the settings' format does not use, saying what it
    // uses instead: the option is no error, but it changes nothing.
    QStringList unusedOptionNotes(const ConversionSettings &settings) const;
};

// Finds the profile that --format or --profile names among the loaded ones (or in its file) and
// checks --quality against it; an empty text, or the usage error.
QString ResolveProfile(CommandLineRequest &request, const ProfileStore &store);

// Parses the arguments after the program name.
CommandLineRequest ParseCommandLine(const QStringList &arguments);

// The last valid --lang value ("zh" or "en") among the arguments, else empty: the language of
// the messages is needed before the arguments are parsed, and even when they cannot be.
QString LanguageOption(const QStringList &arguments);

// The usage errors and the texts below speak the language of the installed translation.

// An argument given as bytes that are not UTF-8 text (a name from a system of another
// encoding) would name another file once decoded: the error names the first such argument, its
// bytes escaped; empty when every argument is text.
QString UndecodableArgumentError(const QList<QByteArray> &arguments);

// The synopsis printed after a usage error.
QString UsageText();
// -h, --help: the synopsis and every option with what it does.
QString HelpText();
// -v, --version: "Velkarin 9.8.0".
QString VersionText();
