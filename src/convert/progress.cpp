#include "progress.h"

#include "numbertext.h"

#include <QList>

#include <limits>

namespace {

const QString fullBarLabel(const char *prefix)
{
    return QString::fromUtf8(prefix) + QStringLiteral("100%");
}

// The text from `from` up to, not including, the next space or the end of the chunk.
QStringView fieldAt(QStringView chunk, qsizetype from)
{
    const qsizetype space = chunk.indexOf(QLatin1Char(' '), from);
    return chunk.mid(from, (space < 0 ? chunk.size() : space) - from);
}

// Start of `key` in the chunk where at least one character follows it, or -1.
qsizetype findField(QStringView chunk, QLatin1StringView key)
{
    const qsizetype at = chunk.indexOf(key);
    return at >= 0 && at + key.size() < chunk.size() ? at : -1;
}

// "HH:MM:SS.xx" as seconds; nullopt when the text does not give three parts.
std::optional<double> clockSeconds(QStringView text)
{
    const QList<QStringView> parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    return LeadingNumber(parts[0]) * 3600 + LeadingNumber(parts[1]) * 60 + LeadingNumber(parts[2]);
}

// The first four characters of the percentage written with up to 15 significant digits.
QString percentText(double percent)
{
    return QString::number(percent, 'g', 15).left(4);
}

} // namespace

QString NextSpinner(const QString &spinner)
{
    if (spinner == QLatin1String("-"))
        return QStringLiteral("\\");
    if (spinner == QLatin1String("\\"))
        return QStringLiteral("|");
    if (spinner == QLatin1String("|"))
        return QStringLiteral("/");
    return QStringLiteral("-");
}

ProgressUpdate ParseStageOneChunk(QStringView chunk, ProgressState state)
{
    state.spinner = NextSpinner(state.spinner);
    const qsizetype n = chunk.size();
    QStringView percent;
    for (qsizetype i = chunk.indexOf(QLatin1Char('(')); i >= 0 && percent.isNull();
         i = chunk.indexOf(QLatin1Char('('), i + 1)) {
        if (i + 4 < n && chunk[i + 4] == QLatin1Char(')'))
            percent = chunk.mid(i + 1, 3);
        else if (i + 5 < n && chunk[i + 5] == QLatin1Char(')'))
            percent = chunk.mid(i + 1, 4);
    }
    if (percent.isNull())
        return {state, std::nullopt};

    if (percent == QLatin1String("100%"))
        return {state, ProgressDisplay{ProgressBarFullTwips, 100, fullBarLabel("结束 ")}};
    const double value = RoundHalfEven(LeadingNumber(percent));
    return {state,
            ProgressDisplay{ProgressBarFullTwips * value / 100, value,
                            QStringLiteral("转换中") + state.spinner + QLatin1Char(' ')
                                + QString::number(value) + QLatin1Char('%')}};
}

ProgressUpdate ParseStageTwoChunk(QStringView chunk, ProgressState state)
{
    if (state.durationSeconds == 0) {
        const qsizetype at = findField(chunk, QLatin1StringView("Duration: "));
        if (at >= 0) {
            if (const std::optional<double> seconds = clockSeconds(fieldAt(chunk, at + 10))) {
                const double rounded = RoundHalfEven(*seconds);
                if (rounded > 0 && rounded <= std::numeric_limits<qint32>::max())
                    state.durationSeconds = int(rounded);
            }
        }
    }

    const qsizetype timeAt = findField(chunk, QLatin1StringView("time="));
    state.spinner = NextSpinner(state.spinner);
    if (timeAt < 0 || state.durationSeconds <= 0)
        return {state, std::nullopt}; // no length yet: no percentage can be formed

    const QStringView timeText = fieldAt(chunk, timeAt + 5);
    const double elapsed = RoundHalfEven(clockSeconds(timeText).value_or(LeadingNumber(timeText)));
    const double fraction = elapsed / state.durationSeconds;
    const double percent = fraction * 100;
    if (percent >= 100)
        return {state, ProgressDisplay{ProgressBarFullTwips, 100, fullBarLabel("完成 ")}};
    const QString text = percentText(percent);
    return {state,
            ProgressDisplay{ProgressBarFullTwips * fraction, LeadingNumber(text),
                            QStringLiteral("创建中") + state.spinner + QLatin1Char(' ') + text
                                + QLatin1Char('%')}};
}
