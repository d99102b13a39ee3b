/*
 * Reads option values from their text. takeValue moves the argument index onto an option's value.
 * The three parsers first match the whole text, allowing only surrounding spaces, and then bound
 * the number, giving nothing rather than a clamped value.
 */
#include "optionvalues.h"

#include <QRegularExpression>

#include <cmath>

bool takeValue(const QStringList &args, qsizetype &i, QString &value, AdapterPlan &plan)
{
    // When args[i] is the last argument, there is no value and i is left unchanged.
    if (i + 1 >= args.size()) {
        plan.error = QStringLiteral("option %1 needs a value").arg(args[i]);
        return false;
    }
    // Pre-increment, so the caller's own ++i steps past the value as well.
    value = args[++i];
    return true;
}

std::optional<qint64> parseBitrate(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d+(?:\.\d*)?|\.\d+)\s*([kKmM]?)\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // "1.5M" gives 1500000 and "12.2k" gives 12200; llround rounds halves away from zero.
    double value = m.captured(1).toDouble();
    const QString unit = m.captured(2).toLower();
    if (unit == QLatin1String("k"))
        value *= 1000;
    else if (unit == QLatin1String("m"))
        value *= 1000000;
    // "0.4" (under 1 bit/s) and anything above 1e9 give nothing. A leading minus never matches the
    // pattern.
    if (value < 1 || value > 1e9)
        return std::nullopt;
    return std::llround(value);
}

std::optional<double> parsePositiveNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d+(?:\.\d*)?|\.\d+)\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double value = m.captured(1).toDouble();
    // "0" matches the pattern but is refused here, as is anything above 1e7.
    if (value <= 0 || value > 1e7)
        return std::nullopt;
    return value;
}

std::optional<FrameSize> parseFrameSize(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,5})\s*[xX*]\s*(\d{1,5})\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const FrameSize size{m.captured(1).toInt(), m.captured(2).toInt()};
    // Each side may have up to five digits and must then lie within 2 to 8192, so "1x480" gives
    // nothing.
    if (size.width < 2 || size.height < 2 || size.width > 8192 || size.height > 8192)
        return std::nullopt;
    return size;
}
