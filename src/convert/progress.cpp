#include "progress.h"

#include "convert/numbertext.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

const QString fullBarLabel(const char *prefix)
{
    return QCoreApplication::translate("Progress", prefix) + QStringLiteral("100%");
}

// The lines the chunk completes, and the unfinished rest to carry to the next chunk.
struct Lines {
    QString complete;
    QString carry;
};

Lines completeLines(const QString &carry, QStringView chunk)
{
    QString text = carry;
    text += chunk;
    qsizetype end = text.size();
    while (end > 0 && !isLineEnd(text.at(end - 1)))
        --end;
    if (text.size() - end > MaxCarriedCharacters) {
        // A line that never ends: read what does not fit, cut after a blank where one is near
        // enough, because fields end at blanks.
        const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
        const qsizetype afterBlank = blank + 1;
        end = blank >= 0 && text.size() - afterBlank <= MaxCarriedCharacters
            ? afterBlank
            : text.size() - MaxCarriedCharacters;
    }
    return {text.left(end), text.mid(end)};
}

// The text from `from` up to, not including, the next blank or line end.
QStringView fieldAt(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text[end] != QLatin1Char(' ') && !isLineEnd(text[end]))
        ++end;
    return text.mid(from, end - from);
}

// The first `key` that at least one character of its own line follows; -1 when there is none.
// Every later one is tried only while `wanted` still turns the field down.
template<typename Wanted>
qsizetype findField(QStringView text, QLatin1StringView key, Wanted wanted)
{
    for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        const qsizetype value = at + key.size();
        if (value < text.size() && !isLineEnd(text[value]) && wanted(fieldAt(text, value)))
            return value;
    }
    return -1;
}

// "HH:MM:SS.xx" as seconds; nullopt when the text does not give three parts.
std::optional<double> clockSeconds(QStringView text)
{
    const QList<QStringView> parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    return LeadingNumber(parts[0]) * 3600 + LeadingNumber(parts[1]) * 60 + LeadingNumber(parts[2]);
}

// The length in whole seconds when the field gives one that fits the state.
std::optional<int> durationOf(QStringView field)
{
    const std::optional<double> seconds = clockSeconds(field);
    if (!seconds)
        return std::nullopt;
    const double rounded = RoundHalfEven(*seconds);
    if (!(rounded > 0 && rounded <= std::numeric_limits<qint32>::max()))
        return std::nullopt; // also NaN
    return int(rounded);
}

// The first four characters of the percentage written with up to 15 significant digits; below
// 0.0001 that would be an exponent form whose first four characters read as a wrong number.
QString percentText(double percent)
{
    if (percent > 0 && percent < 1e-4)
        return QStringLiteral("0.00");
    return QString::number(percent, 'g', 15).left(4);
}

// The inside of the first "(nn%)" or "(nnn%)" of a line: the closing parenthesis 4 or 5
// characters on, within the same line.
QStringView stageOnePercent(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = text.indexOf(QLatin1Char('(')); i >= 0;
         i = text.indexOf(QLatin1Char('('), i + 1)) {
        for (const qsizetype length : {3, 4}) {
            const qsizetype close = i + length + 1;
            if (close >= n)
                break;
            const QStringView inside = text.mid(i + 1, length);
            if (std::any_of(inside.begin(), inside.end(), isLineEnd))
                break;
            if (text[close] == QLatin1Char(')'))
                return inside;
        }
    }
    return {};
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
    Lines lines = completeLines(state.carry, chunk);
    state.carry = std::move(lines.carry);
    const QStringView percent = stageOnePercent(lines.complete);
    if (percent.isNull())
        return {state, std::nullopt};

    if (percent == QLatin1String("100%"))
        return {state, ProgressDisplay{1, fullBarLabel(QT_TRANSLATE_NOOP("Progress", "结束 "))}};
    // At most four characters, so always finite; "(-5%)" and "(999)" still have to stay on the bar.
    const double value = std::clamp(RoundHalfEven(LeadingNumber(percent)), 0.0, 100.0);
    return {state,
            ProgressDisplay{value / 100,
                            QCoreApplication::translate("Progress", "转换中") + state.spinner
                                + QLatin1Char(' ') + QString::number(value) + QLatin1Char('%')}};
}

ProgressUpdate ParseStageTwoChunk(QStringView chunk, ProgressState state)
{
    Lines lines = completeLines(state.carry, chunk);
    state.carry = std::move(lines.carry);
    const QStringView text = lines.complete;

    if (state.durationSeconds == 0) {
        std::optional<int> duration;
        findField(text, QLatin1StringView("Duration: "), [&duration](QStringView field) {
            duration = durationOf(field);
            return duration.has_value();
        });
        if (duration)
            state.durationSeconds = *duration;
    }

    const qsizetype timeAt
        = findField(text, QLatin1StringView("time="), [](QStringView) { return true; });
    state.spinner = NextSpinner(state.spinner);
    if (timeAt < 0 || state.durationSeconds <= 0)
        return {state, std::nullopt}; // no length yet: no percentage can be formed

    const QStringView timeText = fieldAt(text, timeAt);
    const double elapsed = RoundHalfEven(clockSeconds(timeText).value_or(LeadingNumber(timeText)));
    if (std::isnan(elapsed))
        return {state, std::nullopt}; // e.g. an infinite hour count less an infinite minute count
    // Clamped while still a double: a hostile time must never reach an integer conversion.
    const double fraction = std::clamp(elapsed / state.durationSeconds, 0.0, 1.0);
    const double percent = fraction * 100;
    if (percent >= 100)
        return {state, ProgressDisplay{1, fullBarLabel(QT_TRANSLATE_NOOP("Progress", "完成 "))}};
    const QString shown = percentText(percent);
    return {state,
            ProgressDisplay{fraction,
                            QCoreApplication::translate("Progress", "创建中") + state.spinner
                                + QLatin1Char(' ') + shown + QLatin1Char('%')}};
}
