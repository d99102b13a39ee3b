#pragma once

#include "settings/recordfields.h"

#include <QString>
#include <QtGlobal>

// The four values of options.ini. Only SoundPrompt has an effect (0 plays the completion sound);
// the cutter values are kept so the file keeps its form.
struct AppOptions {
    qint16 SoundPrompt = 0;
    qint16 MusicCutter = 0;
    qint32 CutFromSeconds = 0;
    qint32 CutToSeconds = 0;

    friend bool operator==(const AppOptions &, const AppOptions &) = default;
};

// Fills the record from the file. Without a file (or with anything in its place that
// ReadSettingsFile refuses) SoundPrompt and MusicCutter become 0 and the cut values stay; a value
// that does not fit its field leaves that field alone; a short file repeats the last value read.
void LoadOptions(AppOptions &options, const QString &path);

// The four values as bare numbers, one per line, CR LF.
QByteArray FormatOptions(const AppOptions &options);

// Rewrites the file whole through a temporary file; says why when it cannot be written.
SaveResult SaveOptions(const AppOptions &options, const QString &path);
