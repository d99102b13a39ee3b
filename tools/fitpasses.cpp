/*
 * Works out the arguments and figures for fitting an output to a loudness target and a size limit.
 * For loudness, loudnessMeasureArguments builds a measuring run, parseLoudnessMeasure reads
 * loudnorm's JSON from that run's lines, and loudnessApply turns the measure into the filter for
 * the real run. For size, videoBudget gives the first video bitrate and withVideoBitrate writes
 * it, with the pass, into the plan; each encode is recorded as a SizeTry, from which farUnderLimit
 * and nextBitrate decide on and pick another try. spannedSeconds maps each run's progress into the
 * whole.
 */
#include "fitpasses.h"

#include "optionvalues.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// loudnorm takes a loudness range target of 1 to 20 LU; a track that spans more cannot keep its
// range under one gain.
constexpr double MaxLoudnessRange = 20;
constexpr double MinLoudnessRange = 7; // loudnorm's default
// Below this the picture is no picture: the limit counts as taken by the sound.
constexpr qint64 MinVideoBitsPerSecond = 32000;
// The muxer's own bytes: headers and index, about 1 % of a file and never less than this.
constexpr qint64 MuxerBytes = 16 * 1024;

double number(const QJsonObject &object, const char *key, bool *ok)
{
    bool valueOk = false;
    // Values are read as JSON strings, so a plain JSON number gives an empty string and fails.
    const double value = object.value(QLatin1String(key)).toString().toDouble(&valueOk);
    *ok = *ok && valueOk && std::isfinite(value);
    return value;
}

// Removes each option of names together with its value.
void removeOptions(QStringList &options, const QStringList &names)
{
    // Each name is removed together with the value after it; the loop stops before the last entry,
    // so a name at the very end with no value stays.
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (names.contains(options[i]))
            options.remove(i, 2);
        else
            ++i;
    }
}

QString valueOf(const QStringList &options, const QStringList &names)
{
    QString value;
    // The last occurrence wins, so "-b:a 128k ... -ab 192k" gives "192k".
    for (qsizetype i = 0; i + 1 < options.size(); ++i)
        if (names.contains(options[i]))
            value = options[i + 1];
    return value;
}

QString decibels(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

std::optional<LoudnessMeasure> parseLoudnessMeasure(const QList<QByteArray> &lines)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size() && at < 0; ++i)
        if (lines[i].contains("[Parsed_loudnorm"))
            at = i;
    if (at < 0)
        return std::nullopt;
    QByteArray json;
    bool open = false;
    // Collection runs from the first line starting with "{" to the first line starting with "}".
    // Without a closing line it runs to the end, the parse fails, and the empty object clears ok.
    for (qsizetype i = at + 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        open = open || line.startsWith('{');
        if (!open)
            continue;
        json += line + '\n';
        if (line.startsWith('}'))
            break;
    }
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    bool ok = !object.isEmpty();
    LoudnessMeasure measure;
    measure.integrated = number(object, "input_i", &ok);
    measure.truePeak = number(object, "input_tp", &ok);
    measure.range = number(object, "input_lra", &ok);
    measure.threshold = number(object, "input_thresh", &ok);
    measure.offset = number(object, "target_offset", &ok);
    if (!ok)
        return std::nullopt;
    return measure;
}

QString loudnessMeasureFilter(double target)
{
    // The measuring run always uses LRA=7.
    return QStringLiteral("loudnorm=I=%1:TP=%2:LRA=%3:print_format=json")
        .arg(decibels(target), decibels(LoudnessPeakTarget))
        .arg(MinLoudnessRange);
}

LoudnessApply loudnessApply(double target, const LoudnessMeasure &m, int sampleRate)
{
    const double gain = target - m.integrated;
    const bool linear = m.truePeak + gain <= LoudnessPeakTarget && m.range <= MaxLoudnessRange;
    // The range target at least the track's own, so that loudnorm keeps to one gain.
    const double range = std::clamp(std::ceil(m.range) + 1, MinLoudnessRange, MaxLoudnessRange);
    // For example, with target -16, integrated -23, peak -10 and range 6.2: the gain is 7, the
    // raised peak is -3 ≤ -2 and the range ≤ 20, so the gain is linear. The range target is
    // ceil(6.2) + 1 = 8, within 7 to 20.
    QString filter = QStringLiteral("loudnorm=I=%1:TP=%2:LRA=%3:measured_I=%4:measured_TP=%5:"
                                    "measured_LRA=%6:measured_thresh=%7:offset=%8:linear=%9")
                         .arg(decibels(target), decibels(LoudnessPeakTarget))
                         .arg(range)
                         .arg(decibels(m.integrated), decibels(m.truePeak), decibels(m.range),
                              decibels(m.threshold), decibels(m.offset),
                              linear ? QStringLiteral("true") : QStringLiteral("false"));
    // loudnorm works at 192 kHz in its dynamic mode and hands that on.
    filter += QStringLiteral(",aresample=%1").arg(sampleRate);
    return {filter, linear};
}

bool hasFirstPass(const QString &encoder)
{
    return encoder == QLatin1String("libx264") || encoder == QLatin1String("libx265")
        || encoder == QLatin1String("libvpx-vp9");
}

VideoBudget videoBudget(qint64 limitBytes, double seconds, qint64 audioBitsPerSecond, bool twoPass)
{
    if (!(seconds > 0))
        return {0, QStringLiteral("the source's length is unknown, so no bitrate fits the limit")};
    const double margin = twoPass ? 0.04 : 0.10;
    const double usable
        = double(limitBytes) * (1 - margin) - std::max<double>(MuxerBytes, limitBytes * 0.01);
    const double audioBytes = double(audioBitsPerSecond) * seconds / 8;
    // With 128,000 bit/s of sound over 60 s (960,000 B), the picture gets (9,500,000 − 960,000) ×
    // 8 / 60 ≈ 1,138,666 bit/s.
    const double videoBits = (usable - audioBytes) * 8 / seconds;
    if (videoBits < MinVideoBitsPerSecond)
        return {0,
                QStringLiteral("the limit of %1 leaves nothing for the picture: the sound alone "
                               "takes %2 (%3 s at %4 kbit/s)")
                    .arg(bytesText(limitBytes), bytesText(qint64(audioBytes)),
                         QString::number(seconds, 'f', 1))
                    .arg(audioBitsPerSecond / 1000)};
    return {qint64(videoBits), {}};
}

bool farUnderLimit(qint64 writtenBytes, qint64 limitBytes, bool twoPass)
{
    // Two-pass output is never retried for being small; one-pass output is retried under 85 % of
    // the limit.
    return !twoPass && writtenBytes < limitBytes * 85 / 100;
}

qint64 nextBitrate(const QList<SizeTry> &tries, qint64 limitBytes, double seconds,
                   qint64 audioBitsPerSecond, bool twoPass)
{
    // tries must not be empty.
    const SizeTry &last = tries.constLast();
    const double goal = double(limitBytes) * (twoPass ? 0.96 : 0.93);
    double next = 0;
    // For example, with tries (1,000,000 bit/s → 8,000,000 B) and (800,000 → 6,600,000), the slope
    // is 7 B per bit/s. With a two-pass goal of 9,600,000 B, the next rate is 800,000 + 3,000,000
    // / 7 ≈ 1,228,571.
    if (tries.size() >= 2) {
        const SizeTry &before = tries[tries.size() - 2];
        const double slope = double(last.writtenBytes - before.writtenBytes)
            / double(last.bitsPerSecond - before.bitsPerSecond);
        // The slope is only used when the two rates differ and more bits gave more bytes.
        if (last.bitsPerSecond != before.bitsPerSecond && slope > 0)
            next = double(last.bitsPerSecond) + (goal - double(last.writtenBytes)) / slope;
    }
    // Otherwise the rate is scaled by how far the picture's bytes (the output less the sound) are
    // from the goal's share for the picture.
    if (!(next > 0)) {
        const double soundBytes = double(audioBitsPerSecond) * std::max(seconds, 1.0) / 8;
        const double picture = double(last.writtenBytes) - soundBytes;
        next = picture > 0 ? double(last.bitsPerSecond) * (goal - soundBytes) / picture : 0;
    }
    // Over the limit, the next try is lower in any case.
    if (last.writtenBytes > limitBytes)
        next = std::min(next, double(last.bitsPerSecond) * 0.95);
    // The result never drops below MinVideoBitsPerSecond, even when no estimate could be made.
    return std::max<qint64>(MinVideoBitsPerSecond, qint64(next));
}

QString bytesText(qint64 bytes)
{
    // The units are 1000-based, so 2,000,000 gives "2.00 MB" and 1,500 gives "1.5 kB".
    if (bytes >= 1000 * 1000 * 1000)
        return QString::number(bytes / 1e9, 'f', 2) + QStringLiteral(" GB");
    if (bytes >= 1000 * 1000)
        return QString::number(bytes / 1e6, 'f', 2) + QStringLiteral(" MB");
    return QString::number(bytes / 1e3, 'f', 1) + QStringLiteral(" kB");
}

qint64 audioBitsPerSecond(const AdapterPlan &plan, int tracks)
{
    // For example, two tracks without -b:a or -ab count as 2 × 1,411,200 = 2,822,400 bit/s.
    const std::optional<qint64> bitrate
        = parseBitrate(valueOf(plan.outputOptions, {"-b:a", "-ab"}));
    // FLAC and the like have no bitrate: counted at CD rate.
    return qint64(tracks) * bitrate.value_or(1411200);
}

AdapterPlan withVideoBitrate(AdapterPlan plan, qint64 bitsPerSecond, int pass,
                             const QString &passLog)
{
    QStringList &o = plan.outputOptions;
    // The old rate and pass options are removed first, so repeated calls on one plan do not pile
    // up options.
    removeOptions(o, {"-crf", "-b:v", "-b", "-pass", "-passlogfile", "-x265-params"});
    o << "-b:v" << QString::number(bitsPerSecond);
    if (pass == 0)
        return plan;
    // libx265 takes the pass inside -x265-params, with its statistics file named passLog plus
    // ".log"; other encoders take -pass and -passlogfile.
    if (videoEncoderOf(plan) == QLatin1String("libx265"))
        o << "-x265-params" << QStringLiteral("pass=%1:stats=%2.log").arg(pass).arg(passLog);
    else
        o << "-pass" << QString::number(pass) << "-passlogfile" << passLog;
    return plan;
}

AdapterPlan asFirstPass(AdapterPlan plan)
{
    plan.sideFiles.clear();
    return plan;
}

QStringList loudnessMeasureArguments(const AdapterPlan &plan, int streamIndex, double target)
{
    QStringList args{"-nostdin", "-hide_banner", "-stats_period", "0.25"};
    if (plan.threads > 0)
        args << "-threads" << QString::number(plan.threads);
    // The "file:" prefix makes FFmpeg read the path as a plain file, even if it contains a colon.
    args << "-i" << QStringLiteral("file:") + plan.inputPath;
    if (streamIndex >= 0)
        args << "-map" << QStringLiteral("0:%1").arg(streamIndex);
    // Only audio is decoded, and the null muxer throws the output away; only loudnorm's printed
    // measure matters.
    args << "-vn"
         << "-sn"
         << "-dn"
         << "-af" << loudnessMeasureFilter(target) << "-f"
         << "null"
         << "-";
    return args;
}

double spannedSeconds(double seconds, double duration, double start, double length)
{
    // With an unknown duration, the run's own seconds are returned unchanged.
    if (!(duration > 0))
        return seconds;
    const double done = std::clamp(seconds / duration, 0.0, 1.0);
    // For example, with duration 100, start 0.5, length 0.5 and 40 s done, the result is 100 ×
    // (0.5 + 0.5 × 0.4) = 70.
    return duration * (start + length * done);
}
