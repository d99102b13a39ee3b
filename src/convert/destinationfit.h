#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct ConversionSettings;

// What the output is fitted to beyond its profile: a size it must not exceed (a chat upload, an
// e-mail attachment) and a loudness every audio track is brought to. Both are language-free
// values handed to the FFmpeg-syntax adapter, which runs the extra passes itself.
struct DestinationFit {
    qint64 sizeLimit = 0; // bytes; 0 for no limit
    std::optional<double> loudness; // integrated loudness in LUFS; none leaves it as it is

    bool isEmpty() const { return sizeLimit <= 0 && !loudness; }
    // The adapter's options: -target-size BYTES, -loudness LUFS.
    QStringList adapterOptions() const;

    friend bool operator==(const DestinationFit &, const DestinationFit &) = default;
};

// "25M", "1.5G", "800K" (1000-based), "700MiB", "4GiB", "512KiB" (1024-based) or a number of
// bytes, as bytes; nothing for anything else, zero or less.
std::optional<qint64> ParseSizeLimit(const QString &text);
// A loudness in LUFS from -70 to -5 ("-23", "-14.5"); nothing for anything else.
std::optional<double> ParseLoudness(const QString &text);

// Why these settings cannot be fitted (the nine formats keep their fixed command lines; a size
// needs a picture to encode, a loudness sound to encode), in the shown language; empty when they
// can, or when nothing is asked.
QString DestinationFitRefusal(const ConversionSettings &settings);

// The runs the adapter makes for one file, in order, in plain words (for --dry-run); empty when
// it makes only the output's own run.
QStringList DestinationFitPasses(const ConversionSettings &settings);
