/*
 * Builds and recognises the line formats that the program and its adapters exchange on their
 * output. Each writer joins a tool name, a fixed mark and the content; the matching reader is an
 * anchored expression built from the same mark constants, so writing and reading cannot drift
 * apart. IsEncoderStatistics recognises, separately, the summary lines FFmpeg and its encoders
 * print.
 */
#include "adaptercontract.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr QLatin1String WarningMark(": warning: ");
constexpr QLatin1String LeftOutMark(" left out: ");
constexpr QLatin1String ChangedMark(" changed: ");
constexpr QLatin1String RunMark(": runs ");

} // namespace

QString InputFileProblem(const QString &path)
{
    const QFileInfo input(path);
    if (!input.exists())
        return QStringLiteral("input file not found: %1").arg(path);
    // A folder exists but is not a file, so it gets this second message.
    if (!input.isFile())
        return QStringLiteral("input is not a file: %1").arg(path);
    return {};
}

QString AdapterRunLine(const QString &tool, const QString &command)
{
    return tool + RunMark + command;
}

QString AdapterWarningLine(const QString &tool, const QString &message)
{
    return tool + WarningMark + message;
}

QString LeftOutNote(const QString &what, const QString &why)
{
    return what + LeftOutMark + why;
}

QString ChangedNote(const QString &what, const QString &how)
{
    return what + ChangedMark + how;
}

std::optional<QString> LeftOutNoteIn(const QString &line)
{
    // The tool's name is one word; the note is the rest of the line.
    static const QRegularExpression warning(QStringLiteral(R"(^\w+%1(.*(?:%2|%3).*)$)")
                                                .arg(QRegularExpression::escape(WarningMark),
                                                     QRegularExpression::escape(LeftOutMark),
                                                     QRegularExpression::escape(ChangedMark)));
    const QRegularExpressionMatch match = warning.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

namespace {

constexpr QLatin1String EncoderMark(": encoder: ");
constexpr QLatin1String QualityMark(": quality: ");

} // namespace

QString AdapterEncoderLine(const QString &tool, const QString &encoder)
{
    return tool + EncoderMark + encoder;
}

std::optional<QString> EncoderNoteIn(const QString &line)
{
    static const QRegularExpression note(
        QStringLiteral(R"(^\w+%1([\w-]+)$)").arg(QRegularExpression::escape(EncoderMark)));
    const QRegularExpressionMatch match = note.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString AdapterQualityLine(const QString &tool, const MeasuredQuality &quality)
{
    // SSIM gets four decimals and PSNR two: 0.98123 and 38.406 give "ssim=0.9812 psnr=38.41".
    return tool + QualityMark
        + QStringLiteral("ssim=%1 psnr=%2")
              .arg(QString::number(quality.ssim, 'f', 4), QString::number(quality.psnr, 'f', 2));
}

std::optional<MeasuredQuality> QualityNoteIn(const QString &line)
{
    // Only digits and dots are accepted, so "inf" or a negative figure does not match.
    static const QRegularExpression note(QStringLiteral(R"(^\w+%1ssim=([0-9.]+) psnr=([0-9.]+)$)")
                                             .arg(QRegularExpression::escape(QualityMark)));
    const QRegularExpressionMatch match = note.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return MeasuredQuality{match.captured(1).toDouble(), match.captured(2).toDouble()};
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
