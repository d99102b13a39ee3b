#include "adaptercontract.h"

#include <QRegularExpression>

namespace {

constexpr QLatin1String WarningMark(": warning: ");
constexpr QLatin1String LeftOutMark(" left out: ");

} // namespace

QString AdapterWarningLine(const QString &tool, const QString &message)
{
    return tool + WarningMark + message;
}

QString LeftOutNote(const QString &what, const QString &why)
{
    return what + LeftOutMark + why;
}

std::optional<QString> LeftOutNoteIn(const QString &line)
{
    // The tool's name is one word; the note is the rest of the line.
    static const QRegularExpression warning(
        QStringLiteral(R"(^\w+%1(.*%2.*)$)")
            .arg(QRegularExpression::escape(WarningMark), QRegularExpression::escape(LeftOutMark)));
    const QRegularExpressionMatch match = warning.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool IsEncoderStatistics(QStringView line)
{
    // FFmpeg's "[name @ 0x55..] " prefix names the part that speaks; the figures follow it.
    static const QRegularExpression statistics(QStringLiteral(
        R"(^\s*(\[[^\]]* @ 0x[0-9a-fA-F]+\]\s*)?)"
        R"((cpb: |Side data:|Qavg|kb/s|frame [IPB]:|mb [IPB] |Avg QP|ref [PB] |coded y,|i16 v|i8 v|)"
        R"(i4 v|8x8 transform|Weighted P-Frames|consecutive B-frames|direct mvs|SSIM |PSNR |)"
        R"((video|audio):\s*\d+k?B\b)|bitrate max/min/avg)"));
    return statistics.match(line).hasMatch();
}
