#pragma once

#include "platform/adaptercontract.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// The quality of a finished output against its source: one FFmpeg run that decodes both, scales
// the source's pictures to the output's size and compares them frame by frame (matched by their
// times) with the ssim and psnr filters.
class QualityMeasure : public QObject {
    Q_OBJECT
public:
    explicit QualityMeasure(QObject *parent = nullptr);

    void start(const QString &ffmpeg, const QString &output, const QString &source);
    // Ends the run under way; finished() does not follow.
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    static QStringList arguments(const QString &output, const QString &source);
    // The figures in FFmpeg's summary lines; none when either is missing.
    static std::optional<MeasuredQuality> parse(const QByteArray &ffmpegOutput);

signals:
    // why says what went wrong when there are no figures.
    void finished(const std::optional<MeasuredQuality> &quality, const QString &why);

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);

    QProcess m_process;
    bool m_stopped = false;
};
