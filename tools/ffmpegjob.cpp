#include "ffmpegjob.h"

#include "ffmpegtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

constexpr int keptLines = 8;
constexpr int killDelayMs = 5000;

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

void writeOut(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool isStatusLine(const QByteArray &line)
{
    return line.startsWith("frame=") || line.startsWith("size=");
}

} // namespace

FfmpegJob::FfmpegJob(QString toolName, AdapterPlan plan, ProgressStyle style, QObject *parent)
    : QObject(parent)
    , m_toolName(std::move(toolName))
    , m_plan(std::move(plan))
    , m_style(style)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::readyRead, this, &FfmpegJob::readOutput);
    connect(&m_process, &QProcess::finished, this, &FfmpegJob::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &FfmpegJob::onError);
#ifdef Q_OS_LINUX
    // Should the adapter itself be killed outright, FFmpeg must not go on writing unseen.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
}

FfmpegJob::~FfmpegJob() = default;

QString FfmpegJob::locateFfmpeg(QString *why)
{
    const QString configured = qEnvironmentVariable("VELKARIN_FFMPEG");
    if (!configured.isEmpty()) {
        const QFileInfo info(configured);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
        *why = QStringLiteral("ffmpeg not found: VELKARIN_FFMPEG names %1, which is no program")
                   .arg(configured);
        return {};
    }
#ifdef Q_OS_WIN
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg.exe");
#else
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg");
#endif
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (onPath.isEmpty())
        *why = QStringLiteral("ffmpeg not found beside the adapter nor on PATH");
    return onPath;
}

void FfmpegJob::start()
{
    const QFileInfo input(m_plan.inputPath);
    if (!input.exists())
        return fail(QStringLiteral("input file not found: %1").arg(m_plan.inputPath), 2);
    if (!input.isFile())
        return fail(QStringLiteral("input is not a file: %1").arg(m_plan.inputPath), 2);

    QString why;
    const QString ffmpeg = locateFfmpeg(&why);
    if (ffmpeg.isEmpty())
        return fail(why, 3);

    // Absolute paths, so that FFmpeg's own working folder does not matter.
    m_plan.inputPath = input.absoluteFilePath();
    const QFileInfo target(m_plan.outputPath);
    m_plan.outputPath = target.absoluteFilePath();
    if (target.isDir())
        return fail(QStringLiteral("output is a folder: %1").arg(m_plan.outputPath), 2);
    const QString suffix = target.suffix();
    // Hidden and with the target's extension, so that FFmpeg picks the same muxer either way.
    m_partial = std::make_unique<QTemporaryFile>(
        target.absolutePath() + QStringLiteral("/.") + target.completeBaseName()
        + QStringLiteral(".XXXXXX.part") + (suffix.isEmpty() ? QString() : "." + suffix));
    if (!m_partial->open())
        return fail(
            QStringLiteral("cannot write in %1: %2")
                .arg(QDir::toNativeSeparators(target.absolutePath()), m_partial->errorString()),
            2);
    m_partial->close();

    for (const QString &warning : std::as_const(m_plan.warnings))
        std::fprintf(stderr, "%s: warning: %s\n", qPrintable(m_toolName),
                     warning.toLocal8Bit().constData());
    std::fflush(stderr);

    m_process.start(ffmpeg, ffmpegArguments(m_plan, m_partial->fileName()));
}

void FfmpegJob::stop(int signalNumber)
{
    if (m_done || m_stopSignal != 0)
        return;
    m_stopSignal = signalNumber;
    if (m_process.state() == QProcess::NotRunning) {
        fail(QStringLiteral("stopped"), 128 + signalNumber);
        return;
    }
    // FFmpeg takes SIGTERM as "quit now"; one that does not answer is killed.
    m_process.terminate();
    m_killTimer = new QTimer(this);
    m_killTimer->setSingleShot(true);
    connect(m_killTimer, &QTimer::timeout, &m_process, &QProcess::kill);
    m_killTimer->start(killDelayMs);
}

void FfmpegJob::readOutput()
{
    m_pending += m_process.readAll();
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const char c = m_pending[i];
        if (c == '\r' || c == '\n') {
            if (i > start)
                handleLine(m_pending.mid(start, i - start));
            start = i + 1;
        }
    }
    m_pending.remove(0, start);
}

void FfmpegJob::handleLine(const QByteArray &line)
{
    if (m_duration <= 0)
        if (const auto duration = durationOfLine(line))
            m_duration = *duration;

    const std::optional<FfmpegStats> stats = parseStatsLine(line);
    if (stats) {
        m_lastSeconds = stats->seconds;
        m_lastFrame = stats->frame;
        m_lastFps = stats->fps;
    } else if (!line.trimmed().isEmpty()) {
        if (line.contains("does not contain any stream"))
            m_sawNoStream = true;
        m_lastLines.append(line.trimmed());
        if (m_lastLines.size() > keptLines)
            m_lastLines.removeFirst();
    }

    if (m_style == ProgressStyle::Ffmpeg) {
        writeOut(withTimeInSeconds(line));
    } else if (stats) {
        // Never 100 before FFmpeg has finished and the file is in place.
        const int percent = m_duration > 0
                                ? std::min(99, static_cast<int>(stats->seconds / m_duration * 100))
                                : 0;
        writeOut(mencoderProgressLine(stats->seconds, stats->frame, percent, stats->fps));
    }
}

QString FfmpegJob::failureReason() const
{
    if (m_sawNoStream)
        return QStringLiteral("the input has no stream this output can hold (no audio for an "
                              "audio file, or no video and no audio)");
    for (auto it = m_lastLines.crbegin(); it != m_lastLines.crend(); ++it) {
        if (*it == "Conversion failed!" || isStatusLine(*it) || it->startsWith("Error closing"))
            continue;
        return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(*it);
    }
    return QStringLiteral("ffmpeg failed");
}

bool FfmpegJob::moveIntoPlace(QString *why)
{
    const QString partial = m_partial->fileName();
#ifdef Q_OS_UNIX
    // The temporary file is private (0600); the result gets the mode any new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(partial).constData(), 0666 & ~mask);
#endif
    std::error_code error;
    std::filesystem::rename(fsPath(partial), fsPath(m_plan.outputPath), error);
    if (error) {
        *why = QString::fromStdString(error.message());
        return false;
    }
    m_partial->setAutoRemove(false);
    return true;
}

void FfmpegJob::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_done)
        return;
    if (!m_pending.isEmpty()) {
        handleLine(m_pending);
        m_pending.clear();
    }
    if (m_killTimer)
        m_killTimer->stop();
    if (m_stopSignal != 0)
        return fail(QStringLiteral("stopped"), 128 + m_stopSignal);
    if (status != QProcess::NormalExit)
        return fail(QStringLiteral("ffmpeg crashed"));
    if (exitCode != 0)
        return fail(failureReason());

    QString why;
    if (!moveIntoPlace(&why))
        return fail(
            QStringLiteral("cannot rename the result to %1: %2").arg(m_plan.outputPath, why));
    if (m_style == ProgressStyle::MEncoder) {
        const double seconds = std::max(m_lastSeconds, m_duration);
        writeOut(mencoderProgressLine(seconds, m_lastFrame, 100, m_lastFps));
    }
    m_done = true;
    emit finished(0);
}

void FfmpegJob::onError(QProcess::ProcessError error)
{
    // Only a failed start goes without a finished signal; the other errors are reported there.
    if (error == QProcess::FailedToStart)
        fail(QStringLiteral("cannot start ffmpeg %1: %2")
                 .arg(m_process.program(), m_process.errorString()),
             3);
}

void FfmpegJob::fail(const QString &message, int exitCode)
{
    if (m_done)
        return;
    m_done = true;
    m_partial.reset(); // removes the partial file
    std::fprintf(stderr, "%s: %s\n", qPrintable(m_toolName), message.toLocal8Bit().constData());
    std::fflush(stderr);
    // Queued, so that a failure found in start() reaches a caller that connects afterwards.
    QMetaObject::invokeMethod(
        this, [this, exitCode] { emit finished(exitCode); }, Qt::QueuedConnection);
}
