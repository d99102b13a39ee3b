#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A change to a plan for a run that FFmpeg refused: when a line of its output holds the trigger,
// the run is made once more with these filters and options added.
struct Repair {
    QByteArray trigger;
    QStringList videoFilters;
    QStringList outputOptions;
    QString note; // what the adapter says (as a warning) before it runs again
};

// One FFmpeg run worked out from an adapter's command line: what to read, what to write, and the
// options in between. Everything here is a pure function of the arguments, so it can be checked
// without running anything.
struct AdapterPlan {
    QString inputPath;
    QString outputPath;
    QString muxer; // FFmpeg's -f value; empty lets FFmpeg go by the file extension
    QStringList outputOptions; // codecs and rates, between the input and the output
    QStringList videoFilters; // joined into one -vf chain
    QList<Repair> repairs; // in the order they are tried, each at most once
    QStringList warnings; // values that were replaced by a sane default
    int threads = 0; // for decoding, filtering and encoding; 0 leaves FFmpeg its own choice
    QString error; // set when the command line cannot be run at all

    bool isValid() const { return error.isEmpty(); }
};

// The plan with the repair's filters and options added.
AdapterPlan withRepair(AdapterPlan plan, const Repair &repair);

// MEncoder syntax: INPUT -oac ... -lameopts ... -ovc lavc -lavcopts ... -ofps N -of avi|lavf
// -lavfopts format=X -o OUTPUT.
AdapterPlan planConv(const QStringList &arguments);

// FFmpeg syntax: -i INPUT -y [-vn] [-s WxH] [-vcodec C] [-b N] [-f F] [-acodec C] [-ar N] [-ab N]
// [-ac N] OUTPUT, repaired where FFmpeg 5 would refuse it.
AdapterPlan planCoder(const QStringList &arguments);

// The whole FFmpeg argument list for a plan, writing to writePath (the temporary file).
QStringList ffmpegArguments(const AdapterPlan &plan, const QString &writePath);

// The thread count the program gives its tools when several run at once (VELKARIN_FFMPEG_THREADS):
// a whole number from 1 to 64; 0 (FFmpeg's own choice) when unset or anything else.
int threadsFromSetting(const QString &text);

// Helpers the plans are made of.

// "1200k", "12.2k", "64000", "1M" in bits per second; nothing for empty or malformed text.
std::optional<qint64> parseBitrate(const QString &text);
// A plain positive decimal number ("29", "23.976", "44100"); nothing otherwise.
std::optional<double> parsePositiveNumber(const QString &text);
// The member of the list closest to value (the first one on a tie).
int nearestOf(double value, const QList<int> &choices);

struct FrameSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameSize &, const FrameSize &) = default;
};
// "320x240"; nothing for anything else.
std::optional<FrameSize> parseFrameSize(const QString &text);
// RealVideo 1 takes sides that are multiples of 16 and frames of fewer than 4096 macroblocks: the
// size rounded to 16, or, for a larger frame, the largest such size of the same aspect.
FrameSize realVideoFrameSize(FrameSize size);
// Each side rounded to the nearest multiple of alignment, never below one alignment step.
FrameSize alignedFrameSize(FrameSize size, int alignment);
// The side multiple an encoder needs (rv10 16, H.264 2), 1 when any size will do.
int frameAlignmentOf(const QString &videoCodec);
// MPEG-1 and MPEG-2 video take only the standard frame rates: the closest one as FFmpeg writes
// it ("30000/1001"), or the value itself for other codecs.
QString frameRateFor(const QString &videoCodec, double fps);
