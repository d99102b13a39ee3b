/*
 * Reads FFmpeg's console output one line at a time and turns it into figures and text: clock times
 * become seconds, status lines become progress values and MEncoder-style progress lines, header
 * lines give the input's expected length and the output's stream kinds, and the last messages give
 * a failure cause. InputLength and OutputStreams are state that persists between calls;
 * readInputLength and readOutputStreams must be fed every line in the order FFmpeg printed them.
 * Every time read here passes through parseClockTime, so the MaxClockSeconds bound applies to all
 * of them.
 */
#include "ffmpegtext.h"

#include "platform/adaptercontract.h"

#include <QDir>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The text of a "key=value" field, value running to the next space (FFmpeg pads with spaces
// after the '=', so those are skipped first).
std::optional<QByteArray> fieldValue(const QByteArray &line, const QByteArray &key)
{
    qsizetype at = 0;
    // A match counts only at the start of the line or right after a space, so a key that merely
    // ends in this one (such as "xtime=" when looking for "time=") is skipped and the search
    // resumes after it.
    while ((at = line.indexOf(key, at)) >= 0) {
        if (at == 0 || line[at - 1] == ' ')
            break;
        at += key.size();
    }
    // The loop only leaves with a negative position when no acceptable match was found.
    if (at < 0)
        return std::nullopt;
    qsizetype start = at + key.size();
    while (start < line.size() && line[start] == ' ')
        ++start;
    qsizetype end = start;
    // The value ends at a space or a comma, so "fps= 30 q=28.0" gives "30".
    while (end < line.size() && line[end] != ' ' && line[end] != ',')
        ++end;
    return line.mid(start, end - start);
}

} // namespace

std::optional<double> parseClockTime(const QByteArray &text)
{
    QByteArray t = text.trimmed();
    // The sign is removed before splitting, so "-00:00:01.50" still splits into three fields and
    // gives -1.5.
    const bool negative = t.startsWith('-');
    if (negative)
        t.remove(0, 1);
    const QList<QByteArray> parts = t.split(':');
    // Exactly three fields are required, so "03.07" or "N/A" give nothing.
    if (parts.size() != 3)
        return std::nullopt;
    bool okH = false, okM = false, okS = false;
    const double h = parts[0].toDouble(&okH);
    const double m = parts[1].toDouble(&okM);
    const double s = parts[2].toDouble(&okS);
    if (!okH || !okM || !okS || !std::isfinite(h) || !std::isfinite(m) || !std::isfinite(s))
        return std::nullopt;
    // For example, "01:02:03.5" gives 3600 + 120 + 3.5 = 3723.5. The clamp keeps an absurd hour
    // count within ±MaxClockSeconds, and the sign is applied afterwards.
    const double total = std::clamp(h * 3600 + m * 60 + s, -MaxClockSeconds, MaxClockSeconds);
    if (!std::isfinite(total))
        return std::nullopt;
    return negative ? -total : total;
}

std::optional<double> durationOfLine(const QByteArray &line)
{
    const qsizetype at = line.indexOf("Duration: ");
    if (at < 0)
        return std::nullopt;
    qsizetype end = line.indexOf(',', at);
    if (end < 0)
        end = line.size();
    // 10 is the length of "Duration: ". "  Duration: 00:03:25.30, start: 0.000" yields
    // "00:03:25.30", which is 205.3, and "Duration: N/A" yields nothing.
    return parseClockTime(line.mid(at + 10, end - at - 10));
}

std::optional<FfmpegStats> parseStatsLine(const QByteArray &line)
{
    const std::optional<QByteArray> time = fieldValue(line, "time=");
    // A line that mentions time= without frame= or size= is not taken as a status line.
    if (!time || (!line.contains("frame=") && !line.contains("size=")))
        return std::nullopt;
    const std::optional<double> seconds = parseClockTime(*time);
    if (!seconds)
        return std::nullopt;
    FfmpegStats stats;
    // A negative time, as a run can print at its start, counts as 0.
    stats.seconds = std::max(0.0, *seconds);
    // A missing or unreadable frame or fps field leaves 0.
    if (const auto frame = fieldValue(line, "frame="))
        stats.frame = frame->toLongLong();
    if (const auto fps = fieldValue(line, "fps="))
        stats.fps = fps->toDouble();
    return stats;
}

QByteArray withTimeInSeconds(const QByteArray &line, const std::function<double(double)> &map)
{
    QByteArray out;
    qsizetype from = 0;
    qsizetype at;
    // Every "time=" is rewritten, and its value ends at the next space. "size= 12kB
    // time=00:00:03.07 bitrate=..." becomes "size= 12kB time=3.07 bitrate=...", and a value that
    // does not parse, such as "N/A", is copied unchanged.
    while ((at = line.indexOf("time=", from)) >= 0) {
        const qsizetype start = at + 5;
        qsizetype end = start;
        while (end < line.size() && line[end] != ' ')
            ++end;
        out += line.mid(from, start - from);
        const std::optional<double> seconds = parseClockTime(line.mid(start, end - start));
        if (seconds)
            out += QByteArray::number(std::max(0.0, map ? map(*seconds) : *seconds), 'f', 2);
        else
            out += line.mid(start, end - start);
        from = end;
    }
    out += line.mid(from);
    return out;
}

int percentOf(double seconds, double duration)
{
    // Written as !(duration > 0) so that a NaN duration also gives 0.
    if (!(duration > 0) || !std::isfinite(seconds))
        return 0;
    // For example, 30 s of 120 s gives 25; a time past the duration is clamped to 100.
    return static_cast<int>(std::clamp(seconds / duration * 100, 0.0, 100.0));
}

QByteArray mencoderProgressLine(double seconds, qint64 frames, int percent, double fps)
{
    // A non-finite value becomes 0 and the rest is held to [0, MaxClockSeconds], so llround cannot
    // overflow.
    const auto held = [](double value) {
        return std::isfinite(value) ? std::clamp(value, 0.0, MaxClockSeconds) : 0.0;
    };
    // For example, (10, 250, 5, 30) gives "Pos:  10.0s    250f ( 5%)  30fps".
    return QByteArray("Pos:") + QByteArray::number(held(seconds), 'f', 1).rightJustified(6, ' ')
        + "s " + QByteArray::number(frames).rightJustified(6, ' ') + "f ("
        + QByteArray::number(std::clamp(percent, 0, 100)).rightJustified(2, ' ') + "%) "
        + QByteArray::number(std::llround(held(fps))).rightJustified(3, ' ') + "fps";
}

void readInputLength(InputLength &length, const QByteArray &line)
{
    // Once the input's description is over, later lines are ignored, so the output's Stream and
    // DURATION lines are never counted.
    if (length.described)
        return;
    // A second input (the source beside an intermediate) says nothing of what is converted.
    if (line.startsWith("Output #") || line.startsWith("Stream mapping:")
        || line.startsWith("Input #1")) {
        length.described = true;
        return;
    }
    if (line.contains("Estimating duration from bitrate"))
        length.estimated = true;
    // Only the first positive Duration is kept.
    if (length.container <= 0)
        if (const auto duration = durationOfLine(line))
            length.container = *duration;
    static const QRegularExpression stream(QStringLiteral(R"(^\s+Stream #\d+:\d+\S*: (\w+):)"));
    static const QRegularExpression tag(QStringLiteral(R"(^\s+DURATION\s*: (\S+))"));
    const QString text = QString::fromLatin1(line);
    // A Stream line sets the kind to which the DURATION tag lines after it belong; a tag is only
    // looked for on lines that are not Stream lines.
    if (const QRegularExpressionMatch m = stream.match(text); m.hasMatch()) {
        length.streamKind = m.captured(1).toLatin1();
        if (length.streamKind == "Audio")
            ++length.audioStreams;
    } else if (const QRegularExpressionMatch m = tag.match(text); m.hasMatch()) {
        // An unreadable tag counts as 0, which never lowers the maximum.
        const double seconds = parseClockTime(m.captured(1).toLatin1()).value_or(0);
        if (length.streamKind == "Audio")
            length.audio = std::max(length.audio, seconds);
        else if (length.streamKind == "Video")
            length.video = std::max(length.video, seconds);
    }
}

double expectedLength(const InputLength &length, bool keepsVideo)
{
    // A bitrate estimate gives 0 even when streams are tagged.
    if (length.estimated)
        return 0;
    // With audio 120, video 121.5 and container 125, the result is 121.5 when video is kept and
    // 120 when it is not; with no tags it is 125.
    const double tagged = keepsVideo ? std::max(length.audio, length.video) : length.audio;
    return tagged > 0 ? tagged : length.container;
}

void readOutputStreams(OutputStreams &streams, const QByteArray &line)
{
    if (line.startsWith("Output #")) {
        streams.inDescription = true;
        return;
    }
    // Any line that is not indented ends the description, while indented lines such as "
    // Metadata:" keep it open.
    if (!line.startsWith(' ')) {
        streams.inDescription = false;
        return;
    }
    if (!streams.inDescription || !line.trimmed().startsWith("Stream #"))
        return;
    if (line.contains(": Video: "))
        streams.video = true;
    else if (line.contains(": Audio: "))
        streams.audio = true;
}

bool isWriteError(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    return text.startsWith("av_interleaved_write_frame(): ")
        || text.startsWith("Error writing trailer of ") || text.startsWith("Error closing file ");
}

bool endedShort(double stated, double written)
{
    // With stated 100, the allowance is max(1, 2) = 2, so written 97.5 ended short. With stated
    // 30, the allowance is 1, so written 29.2 did not.
    return stated > 0 && stated - written > std::max(1.0, 0.02 * stated);
}

namespace {

// The texts of system errors as FFmpeg prints them (strerror).
const QList<QByteArray> systemErrors{
    "No space left on device", "Disk quota exceeded",     "File too large",
    "Permission denied",       "Read-only file system",   "Input/output error",
    "Too many open files",     "File name too long",      "No such file or directory",
    "Is a directory",          "Operation not permitted", "Not a directory",
};

// Lines that only say that something failed, or are not messages at all.
bool isGeneric(const QByteArray &line)
{
    static const QList<QByteArray> generic{
        "Conversion failed!",
        "muxing overhead",
        "Error submitting",
        "Error initializing output stream",
        "Error while opening encoder",
        "Error while filtering",
        "Error while processing the decoded data",
        "Error closing file",
        "Error writing trailer",
        "Last message repeated",
        "Task finished with error code",
        "Terminating thread with return code",
        "Nothing was written into output file",
        "Not yet implemented in FFmpeg, patches welcome",
        "Exiting normally",
        "Finishing stream",
        "Press [q]",
        "Stream mapping:",
        "stats and -progress period",
    };
    // Indented lines (stream descriptions, metadata), headers and statistics lines are not
    // messages.
    if (line.trimmed().isEmpty() || line.startsWith(' ') || line.startsWith("Input #")
        || line.startsWith("Output #") || line.startsWith("video:") || line.startsWith("frame=")
        || line.startsWith("size="))
        return true;
    if (IsEncoderStatistics(QString::fromLocal8Bit(line)))
        return true;
    return std::any_of(generic.cbegin(), generic.cend(),
                       [&line](const QByteArray &text) { return line.contains(text); });
}

bool isAboutWriting(const QByteArray &line, const QByteArray &partial)
{
    // A line is about writing when it names the partial file or starts with one of FFmpeg's
    // write-error prefixes.
    return (!partial.isEmpty() && line.contains(partial))
        || line.startsWith("av_interleaved_write_frame") || line.startsWith("Error writing")
        || line.startsWith("Error closing file");
}

QString inPlainWords(const QByteArray &line, const QString &partialPath, const QString &outputPath)
{
    static const QRegularExpression tag(QStringLiteral(R"(\[([^\]@]+?) @ 0x[0-9a-fA-F]+\] )"));
    static const QRegularExpression fileProtocol(QStringLiteral(R"((^|[\s'"])file:)"));
    QString text = QString::fromLocal8Bit(line.trimmed());
    // "[mp3 @ 0x55d0] msg" becomes "mp3: msg".
    text.replace(tag, QStringLiteral("\\1: "));
    // "file:" is dropped only at the start or after whitespace or a quote, and that preceding
    // character is kept.
    text.replace(fileProtocol, QStringLiteral("\\1"));
    text.replace(partialPath, QDir::toNativeSeparators(outputPath));
    for (const QLatin1String boilerplate : {QLatin1String(" Update your FFmpeg version"),
                                            QLatin1String(" If you want to help, upload")}) {
        const qsizetype at = text.indexOf(boilerplate);
        // The at > 0 test means a line that begins with the boilerplate is not emptied.
        if (at > 0)
            text.truncate(at);
    }
    return text;
}

} // namespace

QString failureCause(const QList<QByteArray> &lines, const QString &partialPath,
                     const QString &outputPath)
{
    const QByteArray partial = partialPath.toLocal8Bit();
    // Lines are searched from newest to oldest. When a line holds several system errors, the order
    // of systemErrors decides which one is named.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        for (const QByteArray &error : systemErrors) {
            if (!line->contains(error))
                continue;
            if (isAboutWriting(*line, partial))
                return QStringLiteral("cannot write %1: %2")
                    .arg(QDir::toNativeSeparators(outputPath), QString::fromLatin1(error));
            return inPlainWords(*line, partialPath, outputPath);
        }
    }
    // Reached only when no line names a system error; a missing stream then wins over any later
    // generic message.
    for (const QByteArray &line : lines) {
        if (line.contains("does not contain any stream"))
            return QStringLiteral("the input has no stream this output can hold (no audio for an "
                                  "audio file, or no video and no audio)");
    }
    // Otherwise the newest line that says more than "it failed" is the cause, and when there is
    // none the result is empty.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!isGeneric(*line))
            return inPlainWords(*line, partialPath, outputPath);
    }
    return {};
}
