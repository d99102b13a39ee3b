#pragma once

#include "adapterplan.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The runs that fit an output to its destination, worked out as pure functions: the loudness of
// every kept audio track measured first, a first video pass where the encoder takes one, then the
// output itself; and the figures that turn a size limit into a video bitrate.

// The loudness target's true-peak ceiling handed to loudnorm, below the -1 dBTP the output must
// keep: AAC and Opus add a few tenths of a dB of overshoot to what the filter made.
constexpr double LoudnessPeakTarget = -2.0;

// What loudnorm's measuring run prints (print_format=json).
struct LoudnessMeasure {
    double integrated = 0; // LUFS
    double truePeak = 0; // dBTP
    double range = 0; // LU
    double threshold = 0; // LUFS
    double offset = 0; // the gain left for the filter's own limiter, dB
};

// The measure in loudnorm's JSON block among the run's lines (the first "{" after the filter's
// "[Parsed_loudnorm" line to the next "}"); nothing for silence (-inf) or no block.
std::optional<LoudnessMeasure> parseLoudnessMeasure(const QList<QByteArray> &lines);

// How the measured track reaches the target.
struct LoudnessApply {
    QString filter; // loudnorm with the measured values, then aresample to sampleRate
    bool linear = true; // one gain for the whole track; false: loudnorm's dynamic mode
};
// Linear gain when the track's peak, raised by it, stays under LoudnessPeakTarget and its range
// fits loudnorm's; the dynamic mode otherwise.
LoudnessApply loudnessApply(double target, const LoudnessMeasure &measure, int sampleRate);

// The filter of a measuring run.
QString loudnessMeasureFilter(double target);

// Whether the encoder has a first pass FFmpeg 5.1 drives (SVT-AV1's is not reachable from it).
bool hasFirstPass(const QString &encoder);

// The share of the limit spent on the picture, in bit/s, or why none is left.
struct VideoBudget {
    qint64 bitsPerSecond = 0;
    QString error;
};
// The limit less a margin (the muxer's overhead and the encoder's rate error: wider for a
// one-pass encoder), less the sound's own bits over the source's length.
VideoBudget videoBudget(qint64 limitBytes, double seconds, qint64 audioBitsPerSecond, bool twoPass);
// An encode of the picture at a bitrate, and the bytes of the output it made.
struct SizeTry {
    qint64 bitsPerSecond = 0;
    qint64 writtenBytes = 0;
};
// Whether the output is so far under the limit that encoding it again is worth it: a one-pass
// encoder (SVT-AV1) misses its rate by a quarter at low rates; two passes that fall short had no
// more detail to spend the bits on.
bool farUnderLimit(qint64 writtenBytes, qint64 limitBytes, bool twoPass);
// The next try's video bitrate, aiming under the limit by the margin: along the line through the
// last two tries, or from the last one alone by the picture's share.
qint64 nextBitrate(const QList<SizeTry> &tries, qint64 limitBytes, double seconds,
                   qint64 audioBitsPerSecond, bool twoPass);

// "2.00 MB": bytes in 1000-based units, as the limits are given.
QString bytesText(qint64 bytes);

// The sum of the plan's audio bitrate (-b:a) over its tracks, in bit/s.
qint64 audioBitsPerSecond(const AdapterPlan &plan, int tracks);

// The plan with its constant quality replaced by this bitrate, for the given pass (1 or 2; 0
// for the one run of an encoder without a first pass). passLog names the pass's statistics
// file, relative to the run's working folder.
AdapterPlan withVideoBitrate(AdapterPlan plan, qint64 bitsPerSecond, int pass,
                             const QString &passLog);

// The plan of a first pass: the output's own run but for the files beside it. Its sound and its
// muxer stay, since they decide which frames the picture has (an MP4 repeats the first frame to
// start with its sound), and a second pass of more frames than the first fails.
AdapterPlan asFirstPass(AdapterPlan plan);

// The arguments of the run that measures the loudness of the source's stream streamIndex (-1:
// FFmpeg's own pick of a sound).
QStringList loudnessMeasureArguments(const AdapterPlan &plan, int streamIndex, double target);

// The seconds to print as time= so that the program's one progress runs from 0 to 100 over every
// run: the run's own progress mapped into its share [start, start + length) of the whole.
double spannedSeconds(double seconds, double duration, double start, double length);
