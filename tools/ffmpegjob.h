#pragma once

#include "adapterplan.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <memory>

class QTemporaryFile;
class QTimer;

// One FFmpeg run for an adapter: writes into a temporary file beside the target, prints progress
// in the adapter's style, and renames the file into place only when FFmpeg succeeded. Failure or
// a stop request removes the partial file. Ends with finished(exit code).
class FfmpegJob : public QObject
{
    Q_OBJECT
public:
    enum class ProgressStyle {
        MEncoder, // "Pos: ... ( 5%) ..." lines only
        Ffmpeg    // FFmpeg's own text, with time= in seconds
    };

    FfmpegJob(QString toolName, AdapterPlan plan, ProgressStyle style, QObject *parent = nullptr);
    ~FfmpegJob() override;

    void start();
    void stop(int signalNumber);

    // VELKARIN_FFMPEG when set, then ffmpeg beside the adapter, then PATH; empty with *why set
    // when none is there.
    static QString locateFfmpeg(QString *why);

signals:
    void finished(int exitCode);

private:
    void readOutput();
    void handleLine(const QByteArray &line);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void fail(const QString &message, int exitCode = 1);
    QString failureReason() const;
    bool moveIntoPlace(QString *why);

    QString m_toolName;
    AdapterPlan m_plan;
    ProgressStyle m_style;
    QProcess m_process;
    std::unique_ptr<QTemporaryFile> m_partial;
    QTimer *m_killTimer = nullptr;
    QByteArray m_pending;
    QList<QByteArray> m_lastLines; // FFmpeg's latest messages, for a failure's one line
    double m_duration = 0;
    double m_lastSeconds = 0;
    qint64 m_lastFrame = 0;
    double m_lastFps = 0;
    bool m_sawNoStream = false;
    int m_stopSignal = 0;
    bool m_done = false;
};
