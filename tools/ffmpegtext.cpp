#include "ffmpegtext.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace {

// The text of a "key=value" field, value running to the next space (FFmpeg pads with spaces
// after the '=', so those are skipped first).
std::optional<QByteArray> fieldValue(const QByteArray &line, const QByteArray &key)
{
    qsizetype at = 0;
    while ((at = line.indexOf(key, at)) >= 0) {
        if (at == 0 || line[at - 1] == ' ')
            break;
        at += key.size();
    }
    if (at < 0)
        return std::nullopt;
    qsizetype start = at + key.size();
    while (start < line.size() && line[start] == ' ')
        ++start;
    qsizetype end = start;
    while (end < line.size() && line[end] != ' ' && line[end] != ',')
        ++end;
    return line.mid(start, end - start);
}

} // namespace

std::optional<double> parseClockTime(const QByteArray &text)
{
    QByteArray t = text.trimmed();
    const bool negative = t.startsWith('-');
    if (negative)
        t.remove(0, 1);
    const QList<QByteArray> parts = t.split(':');
    if (parts.size() != 3)
        return std::nullopt;
    bool okH = false, okM = false, okS = false;
    const double h = parts[0].toDouble(&okH);
    const double m = parts[1].toDouble(&okM);
    const double s = parts[2].toDouble(&okS);
    if (!okH || !okM || !okS)
        return std::nullopt;
    const double total = h * 3600 + m * 60 + s;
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
    return parseClockTime(line.mid(at + 10, end - at - 10));
}

std::optional<FfmpegStats> parseStatsLine(const QByteArray &line)
{
    const std::optional<QByteArray> time = fieldValue(line, "time=");
    if (!time || (!line.contains("frame=") && !line.contains("size=")))
        return std::nullopt;
    const std::optional<double> seconds = parseClockTime(*time);
    if (!seconds)
        return std::nullopt;
    FfmpegStats stats;
    stats.seconds = std::max(0.0, *seconds);
    if (const auto frame = fieldValue(line, "frame="))
        stats.frame = frame->toLongLong();
    if (const auto fps = fieldValue(line, "fps="))
        stats.fps = fps->toDouble();
    return stats;
}

QByteArray withTimeInSeconds(const QByteArray &line)
{
    QByteArray out;
    qsizetype from = 0;
    qsizetype at;
    while ((at = line.indexOf("time=", from)) >= 0) {
        const qsizetype start = at + 5;
        qsizetype end = start;
        while (end < line.size() && line[end] != ' ')
            ++end;
        out += line.mid(from, start - from);
        const std::optional<double> seconds = parseClockTime(line.mid(start, end - start));
        if (seconds)
            out += QByteArray::number(std::max(0.0, *seconds), 'f', 2);
        else
            out += line.mid(start, end - start);
        from = end;
    }
    out += line.mid(from);
    return out;
}

QByteArray mencoderProgressLine(double seconds, qint64 frames, int percent, double fps)
{
    return QByteArray("Pos:") + QByteArray::number(seconds, 'f', 1).rightJustified(6, ' ') + "s "
           + QByteArray::number(frames).rightJustified(6, ' ') + "f ("
           + QByteArray::number(std::clamp(percent, 0, 100)).rightJustified(2, ' ') + "%) "
           + QByteArray::number(std::lround(fps)).rightJustified(3, ' ') + "fps";
}
