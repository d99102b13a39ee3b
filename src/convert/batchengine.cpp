#include "batchengine.h"

#include "commandbuilder.h"
#include "filelist/filelist.h"
#include "outputnaming.h"
#include "process/dosoutputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int DetailLines = 3;

// The non-empty lines of a tool's output; progress lines end in CR, so CR counts too.
QStringList outputLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

QString exitText(int exitCode, bool crashed)
{
    return crashed ? QStringLiteral("the tool crashed")
                   : QStringLiteral("the tool ended with exit code %1").arg(exitCode);
}

// The adapters end their output with the line that names the cause; the lines before it follow
// as details.
FailedFile failureOf(const QString &path, const QString &output, int exitCode, bool crashed)
{
    const QStringList lines = outputLines(output);
    if (lines.isEmpty())
        return {path, exitText(exitCode, crashed), {}};
    const qsizetype reasonAt = lines.size() - 1;
    const qsizetype from = qMax<qsizetype>(0, reasonAt - DetailLines);
    return {path, lines.at(reasonAt), lines.mid(from, reasonAt - from).join(QLatin1Char('\n'))};
}

} // namespace

QString FailureReport(const QList<FailedFile> &failures)
{
    QString report = QStringLiteral("These files could not be converted:");
    for (const FailedFile &failure : failures) {
        report += QStringLiteral("\n\n") + failure.path;
        if (!failure.reason.isEmpty())
            report += QStringLiteral("\n") + failure.reason;
        if (!failure.details.isEmpty())
            report += QStringLiteral("\n") + failure.details;
    }
    return report;
}

BatchEngine::BatchEngine(FileList &queue, DOSOutputs &objDOS, DOSOutputs &objffmpeg,
                         QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_objDOS(objDOS)
    , m_objffmpeg(objffmpeg)
    , m_clock([] { return QTime::currentTime(); })
{
    // Which parser reads a chunk follows the runner, not the tool: Mp3 runs on objffmpeg.
    connect(&m_objDOS, &DOSOutputs::ReceiveOutputs, this,
            [this](const QString &chunk) { onOutput(ParseStageOneChunk(chunk, m_progress)); });
    connect(&m_objffmpeg, &DOSOutputs::ReceiveOutputs, this,
            [this](const QString &chunk) { onOutput(ParseStageTwoChunk(chunk, m_progress)); });
    for (DOSOutputs *runner : {&m_objDOS, &m_objffmpeg}) {
        connect(runner, &DOSOutputs::CommandOver, this, [this, runner](int exitCode, bool crashed) {
            if (runner == m_current)
                onStageOver(exitCode, crashed);
        });
        connect(runner, &DOSOutputs::Failed, this, [this, runner](const QString &message) {
            if (runner == m_current)
                onStageFailed(message);
        });
    }
}

void BatchEngine::setSettingsSource(std::function<ConversionSettings()> source)
{
    m_settingsSource = std::move(source);
}

void BatchEngine::setOpenFolderHook(std::function<void(const QString &)> hook)
{
    m_openFolder = std::move(hook);
}

void BatchEngine::setPlaySoundHook(std::function<void()> hook)
{
    m_playSound = std::move(hook);
}

void BatchEngine::setSoundPromptSource(std::function<int()> source)
{
    m_soundPrompt = std::move(source);
}

bool BatchEngine::Start()
{
    if (m_running || m_queue.Count() == 0)
        return false;
    if (m_layout.workFolder.isEmpty() || !QFileInfo(m_layout.workFolder).isDir()) {
        emit runnerFailed(QStringLiteral("There is no work folder for the intermediate files."));
        return false;
    }
    m_running = true;
    m_stopping = false;
    m_failures.clear();
    m_claimedOutputs.clear();

    // The output folder is made with its parents; a tool cannot write into a missing folder.
    const ConversionSettings settings = currentSettings();
    QDir().mkpath(settings.outputFolder);
    startHead();
    return true;
}

void BatchEngine::Stop()
{
    if (!m_running || m_stopping)
        return;
    m_stopping = true;
    if (m_current && m_current->isRunning())
        m_current->Stop();
    else
        QMetaObject::invokeMethod(this, &BatchEngine::startHead, Qt::QueuedConnection);
}

ConversionSettings BatchEngine::currentSettings()
{
    ConversionSettings settings = m_settingsSource ? m_settingsSource() : ConversionSettings{};
    const QString folder = WithTrailingSeparator(settings.outputFolder, m_layout.separator);
    if (folder != settings.outputFolder) {
        settings.outputFolder = folder;
        emit outputFolderChanged(folder);
    }
    return settings;
}

void BatchEngine::startHead()
{
    if (!m_running)
        return; // a step queued before the batch ended
    m_current = nullptr;
    if (m_stopping || m_queue.Count() == 0) {
        finishBatch();
        return;
    }
    m_settings = currentSettings();
    m_head = m_queue.HeadPath();
    m_claim.clear();
    // A stale intermediate of an earlier file must never become this file's output.
    if (RouteOf(m_settings.format).hasStageTwo())
        QFile::remove(m_layout.intermediatePath());
    runStage(1);
}

void BatchEngine::runStage(int stage)
{
    m_stage = stage;
    // The final name is claimed on disk as it is chosen; a name that cannot be claimed although
    // nothing holds it (an unwritable folder) is used all the same, and its tool reports why.
    const PathTaken isTaken = [this](const QString &path) {
        if (m_claimedOutputs.contains(path))
            return true;
        if (ClaimOutputPath(path)) {
            m_claimedOutputs.insert(path);
            m_claim = path;
            return false;
        }
        return QFileInfo::exists(path);
    };
    const Command command = stage == 1
        ? BuildStageOneCommand(m_settings, m_head, m_clock(), m_layout, isTaken)
        : BuildStageTwoCommand(m_settings, m_head, m_clock(), m_layout, isTaken);

    const bool onFfmpeg
        = stage == 2 || RouteOf(m_settings.format).stageOneRunner == RunnerSlot::Ffmpeg;
    m_current = onFfmpeg ? &m_objffmpeg : &m_objDOS;
    m_current->setEncoderProcessName(EncoderProcessName(m_settings.format, stage, m_layout));
    m_current->setCommandLine(command);
    emit stageStarted(m_head, stage, command);
    m_current->ExecuteCommand();
}

void BatchEngine::onOutput(const ProgressUpdate &update)
{
    m_progress = update.state;
    if (update.display)
        emit progressChanged(*update.display);
}

void BatchEngine::onStageOver(int exitCode, bool crashed)
{
    if (m_stopping) {
        finishBatch(); // the stopped file stays at the head of the queue
        return;
    }
    if (exitCode != 0 || crashed) {
        finishFile(false, failureOf(m_head, m_current->Outputs(), exitCode, crashed));
        return;
    }
    if (m_stage == 1 && RouteOf(m_settings.format).hasStageTwo()) {
        // Stage two reads the boxes anew when stage one ends.
        const QString head = m_head;
        m_settings = currentSettings();
        m_head = head;
        runStage(2);
        return;
    }
    finishFile(true);
}

void BatchEngine::onStageFailed(const QString &message)
{
    emit runnerFailed(message);
    if (m_stopping) {
        finishBatch();
        return;
    }
    // The file leaves the queue, so a tool that cannot start never makes the batch loop on it.
    finishFile(false, FailedFile{m_head, message, {}});
}

void BatchEngine::finishFile(bool converted, const FailedFile &failure)
{
    m_current = nullptr;
    cleanUpFile(converted);
    m_queue.RemoveHead();
    m_progress.durationSeconds = 0;
    if (!converted)
        m_failures << failure;
    emit fileFinished(m_head, converted);
    // Queued, so a long run of files that fail at once never deepens the stack.
    QMetaObject::invokeMethod(this, &BatchEngine::startHead, Qt::QueuedConnection);
}

void BatchEngine::cleanUpFile(bool converted)
{
    if (!converted && !m_claim.isEmpty())
        ReleaseOutputClaim(m_claim);
    m_claim.clear();
    // The intermediate is only needed between the two stages of one file.
    if (RouteOf(m_settings.format).hasStageTwo())
        QFile::remove(m_layout.intermediatePath());
}

void BatchEngine::finishBatch()
{
    const bool stopped = m_stopping;
    if (stopped)
        cleanUpFile(false);
    m_current = nullptr;
    m_running = false;
    m_stopping = false;
    m_progress.durationSeconds = 0;

    QStringList failedPaths;
    for (const FailedFile &failure : std::as_const(m_failures))
        failedPaths << failure.path;
    m_queue.AddPaths(failedPaths);

    if (!stopped) {
        if (m_openFolder)
            m_openFolder(m_settings.outputFolder);
        if (m_playSound && (!m_soundPrompt || m_soundPrompt() == 0))
            m_playSound();
    }
    emit finished(m_failures, stopped);
}
