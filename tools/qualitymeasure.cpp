/*
 * Runs one FFmpeg process that compares an output with its source and reports SSIM and PSNR
 * through finished(). start() launches it with arguments(). Standard output and error are merged,
 * so the filters' summary lines in FFmpeg's log reach onFinished, which reads them with parse().
 * stop() sets m_stopped before killing the process, and the finished and errorOccurred handlers
 * both test it, so a stopped run emits nothing.
 */
#include "qualitymeasure.h"

#include <QRegularExpression>

QualityMeasure::QualityMeasure(QObject *parent)
    : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::finished, this, &QualityMeasure::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && !m_stopped)
            emit finished(std::nullopt,
                          QStringLiteral("cannot start ffmpeg: %1").arg(m_process.errorString()));
    });
}

QStringList QualityMeasure::arguments(const QString &output, const QString &source)
{
    // Both in one pixel format and with square pixels, the filters' condition; the source scaled
    // to the output, since that is the picture the output stands for.
    const QString graph = QStringLiteral(
        "[0:v]format=yuv420p,setsar=1[made];[1:v]format=yuv420p[source];"
        "[source][made]scale2ref=flags=bicubic[ref][out];[ref]setsar=1,split[r1][r2];"
        "[out]split[o1][o2];[o1][r1]ssim;[o2][r2]psnr");
    // Decoded to the null muxer with sound dropped, since only the pictures are compared; -nostdin
    // keeps FFmpeg from reading the terminal.
    return {"-nostdin",
            "-hide_banner",
            "-nostats",
            "-i",
            QStringLiteral("file:") + output,
            "-i",
            QStringLiteral("file:") + source,
            "-lavfi",
            graph,
            "-an",
            "-f",
            "null",
            "-"};
}

std::optional<MeasuredQuality> QualityMeasure::parse(const QByteArray &ffmpegOutput)
{
    // Each pattern takes its first match in the log: SSIM's "All:" figure and PSNR's "average:"
    // figure.
    static const QRegularExpression ssim(QStringLiteral(R"(\] SSIM .*\bAll:([0-9.]+))"));
    static const QRegularExpression psnr(QStringLiteral(R"(\] PSNR .*\baverage:([0-9.]+|inf))"));
    const QString text = QString::fromUtf8(ffmpegOutput);
    const QRegularExpressionMatch s = ssim.match(text);
    const QRegularExpressionMatch p = psnr.match(text);
    if (!s.hasMatch() || !p.hasMatch())
        return std::nullopt;
    const QString db = p.captured(1);
    // A PSNR of "inf" (identical pictures) is reported as 100 dB.
    return MeasuredQuality{s.captured(1).toDouble(),
                           db == QLatin1String("inf") ? 100.0 : db.toDouble()};
}

void QualityMeasure::start(const QString &ffmpeg, const QString &output, const QString &source)
{
    m_stopped = false;
    m_process.start(ffmpeg, arguments(output, source));
}

void QualityMeasure::stop()
{
    m_stopped = true;
    m_process.kill();
}

void QualityMeasure::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_stopped)
        return;
    const QByteArray text = m_process.readAll();
    const std::optional<MeasuredQuality> quality = parse(text);
    // Figures count only with a clean exit. Otherwise the last non-empty line of the log, or "no
    // output", becomes the reason.
    if (quality && status == QProcess::NormalExit && exitCode == 0)
        return emit finished(quality, {});
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    emit finished(std::nullopt,
                  QStringLiteral("ffmpeg could not compare the output with its "
                                 "source: %1")
                      .arg(lines.isEmpty() ? QStringLiteral("no output") : lines.last().trimmed()));
}
