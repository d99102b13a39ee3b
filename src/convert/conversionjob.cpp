#include "conversionjob.h"

#include "convert/commandbuilder.h"
#include "convert/outputnaming.h"
#include "platform/adaptercontract.h"
#include "process/dosoutputs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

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

// A progress line of either stage, "Pos:  9.0s  225f (15%)  25fps" or FFmpeg's statistics.
bool isProgressLine(const QString &line)
{
    static const QRegularExpression progress(
        QStringLiteral(R"(^Pos:|\(\s*\d{1,3}%\)|^(frame|size)=.*\btime=)"));
    return progress.match(line).hasMatch();
}

QString exitText(int exitCode, bool crashed)
{
#ifdef Q_OS_UNIX
    // A tool ended by a signal (killed outright, or crashed) never printed its cause; QProcess
    // gives the signal's number as its exit code.
    if (crashed && exitCode > 0)
        return QStringLiteral("the tool was ended by signal %1").arg(exitCode);
#endif
    return crashed ? QStringLiteral("the tool crashed")
                   : QStringLiteral("the tool ended with exit code %1").arg(exitCode);
}

// The adapters end their output with the line that names the cause; the lines before it follow
// as details. A progress line never is the cause, and a tool that was killed printed none: then
// the exit names it and the last lines are the details.
FailedFile failureOf(const QString &path, const QString &output, int exitCode, bool crashed)
{
    const QStringList lines = outputLines(output);
    qsizetype reasonAt = crashed ? -1 : lines.size() - 1;
    while (reasonAt >= 0 && isProgressLine(lines.at(reasonAt)))
        --reasonAt;
    if (reasonAt < 0)
        reasonAt = lines.size();
    const QString reason
        = reasonAt < lines.size() ? lines.at(reasonAt) : exitText(exitCode, crashed);
    const qsizetype from = qMax<qsizetype>(0, reasonAt - DetailLines);
    return {path, reason, lines.mid(from, reasonAt - from).join(QLatin1Char('\n')), {}, {}};
}

// An adapter's warnings about parts of the source it could not take along (picture subtitles).
QStringList leftOutNotes(const QString &output)
{
    QStringList notes;
    for (const QString &line : outputLines(output))
        if (const std::optional<QString> note = LeftOutNoteIn(line))
            notes << *note;
    return notes;
}

} // namespace

ConversionJob::ConversionJob(DOSOutputs &objDOS, DOSOutputs &objffmpeg, QObject *parent)
    : QObject(parent)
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
        connect(runner, &DOSOutputs::ReceiveOutputs, this, [this, runner](const QString &chunk) {
            if (runner == m_current)
                m_log.append(chunk);
        });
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

void ConversionJob::setToolEnvironment(const QMap<QString, QString> &overrides)
{
    m_toolEnvironment = overrides;
}

void ConversionJob::setSettingsSource(std::function<ConversionSettings()> source)
{
    m_settingsSource = std::move(source);
}

ConversionSettings ConversionJob::readSettings() const
{
    ConversionSettings settings = m_settingsSource ? m_settingsSource() : m_settings;
    if (!m_subfolder.isEmpty()) {
        settings.outputFolder += m_subfolder + m_layout.separator;
        QDir().mkpath(settings.outputFolder);
    }
    return settings;
}

// The subtitles a tool wrote beside an output during this file's run: NAME.LANG.srt and
// NAME.LANG.N.srt, NAME being the output's name without its extension.
QStringList ConversionJob::subtitlesBeside(const QString &output, const QDateTime &since)
{
    const QFileInfo info(output);
    const QString stem = info.completeBaseName() + QLatin1Char('.');
    // File systems keep modification times in steps of up to two seconds (FAT).
    const QDateTime earliest = since.addSecs(-2);
    QStringList found;
    for (const QFileInfo &file : info.dir().entryInfoList({QStringLiteral("*.srt")}, QDir::Files))
        if (file.fileName().startsWith(stem) && file.lastModified() >= earliest)
            found << file.filePath();
    return found;
}

void ConversionJob::start(const QString &inputPath, const QString &subfolder)
{
    m_busy = true;
    m_stopping = false;
    m_input = inputPath;
    m_subfolder = subfolder;
    m_output.clear();
    m_claim.clear();
    m_notes.clear();
    m_settings = readSettings();
    m_startedAt = QDateTime::currentDateTime();
    // Without a log the file is converted all the same; none where others may change the folder.
    if (m_layout.stateProblem().isEmpty())
        m_log.open(m_layout.location(Location::Logs), inputPath, m_startedAt);
    // A stale intermediate of an earlier file must never become this file's output.
    if (stageCount() == 2)
        QFile::remove(m_layout.intermediatePath());
    runStage(1);
}

void ConversionJob::stop()
{
    if (!m_busy || m_stopping)
        return;
    m_stopping = true;
    m_deferredStage = 0;
    if (m_current && m_current->isRunning())
        m_current->Stop(); // CommandOver follows
    else
        QMetaObject::invokeMethod(
            this, [this] { end(false); }, Qt::QueuedConnection);
}

void ConversionJob::pause()
{
    m_paused = true;
    // Both runners, so that neither keeps a pause of its own once the job lets go of it.
    m_objDOS.pause();
    m_objffmpeg.pause();
}

void ConversionJob::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_objDOS.resume();
    m_objffmpeg.resume();
    if (const int stage = std::exchange(m_deferredStage, 0); stage > 0)
        runStage(stage);
}

RunLeftovers ConversionJob::leftovers() const
{
    RunLeftovers leftovers;
    if (!m_claim.isEmpty())
        leftovers.claims << m_claim;
    if (!m_partial.isNull())
        leftovers.partials << m_partial.path();
    if (!leftovers.claims.isEmpty() || !leftovers.partials.isEmpty())
        leftovers.folders << QDir::cleanPath(m_settings.outputFolder);
    return leftovers;
}

int ConversionJob::stageCount() const
{
    return m_onePass ? 1 : StageCount(m_settings);
}

double ConversionJob::fraction() const
{
    if (!m_busy)
        return 0;
    return qBound(0.0, (m_stage - 1 + m_stageFraction) / stageCount(), 1.0);
}

void ConversionJob::runStage(int stage)
{
    if (m_paused) {
        m_deferredStage = stage;
        return;
    }
    m_stage = stage;
    m_stageFraction = 0;
    // The final name is claimed on disk as it is chosen; a name that cannot be claimed although
    // nothing holds it (an unwritable folder) is used all the same, and its tool reports why.
    const PathTaken isTaken = [this](const QString &path) {
        if (m_batchClaims && m_batchClaims->contains(path))
            return true;
        if (ClaimOutputPath(path)) {
            if (m_batchClaims)
                m_batchClaims->insert(path);
            m_claim = path;
            return false;
        }
        return QFileInfo::exists(path);
    };
    const QTime clock = m_clock();
    const EncoderCommand command = m_onePass
        ? BuildOnePassCommand(m_settings, m_input, clock, m_layout, isTaken)
        : stage == 1 ? BuildStageOneCommand(m_settings, m_input, clock, m_layout, isTaken)
                     : BuildStageTwoCommand(m_settings, m_input, clock, m_layout, isTaken);

    const bool twoStageFormat = StageCount(m_settings) == 2;
    const bool onFfmpeg = stage == 2 || (m_onePass && twoStageFormat)
        || StageOneRunner(m_settings) == RunnerSlot::Ffmpeg;
    m_current = onFfmpeg ? &m_objffmpeg : &m_objDOS;
    const int toolStage = m_onePass && twoStageFormat ? 2 : stage;
    m_current->setEncoderProcessName(EncoderProcessName(m_settings, toolStage, m_layout));
    m_current->setCommandLine(command);
    // The partial file is made here and handed down, so that its exact name is known should
    // the tool have to be killed. Where it cannot be made, the tool says why.
    QString why;
    m_partial = command.outputPath.isEmpty()
        ? PartialFile()
        : PartialFile::create(command.outputPath, QCoreApplication::applicationPid(), &why);
    QMap<QString, QString> environment = m_toolEnvironment;
    environment.insert(QLatin1String(PartialFileVariable), m_partial.path());
    // Stage one's intermediate hands every audio track on; stage two takes the rest (tags,
    // chapters, subtitles) from the source itself.
    if (stageCount() == 2)
        environment.insert(QLatin1String(stage == 1 ? IntermediateVariable : SourceVariable),
                           stage == 1 ? QStringLiteral("1") : m_input);
    if (stage == stageCount())
        m_output = command.outputPath;
    m_current->setEnvironmentOverrides(environment);
    emit leftoversChanged();
    emit stageStarted(m_input, stage, command);
    m_log.beginStage(stage, command.toText());
    m_progress.carry.clear(); // an unfinished line of the last run is not this run's
    m_current->ExecuteCommand();
}

void ConversionJob::onOutput(const ProgressUpdate &update)
{
    m_progress = update.state;
    if (!update.display)
        return;
    m_stageFraction = update.display->fraction;
    emit progressChanged(*update.display);
}

void ConversionJob::onStageOver(int exitCode, bool crashed)
{
    // Whatever became of the run, the partial file has served: a finished tool moved it to its
    // name, a failed one removed it, a killed one could not.
    m_partial.remove();
    m_log.endStage(m_stopping ? QStringLiteral("stopped") : exitText(exitCode, crashed));
    if (m_stopping)
        return end(false);
    if (exitCode != 0 || crashed) {
        FailedFile failure = failureOf(m_input, m_current->Outputs(), exitCode, crashed);
        failure.subfolder = m_subfolder;
        return end(false, failure);
    }
    m_notes << leftOutNotes(m_current->Outputs());
    if (m_stage < stageCount()) {
        // Stage two reads the boxes anew when stage one ends.
        m_settings = readSettings();
        runStage(2);
        return;
    }
    end(true, {}, m_notes.join(QLatin1Char('\n')));
}

void ConversionJob::onStageFailed(const QString &message)
{
    emit runnerFailed(message);
    m_log.endStage(message);
    end(false, FailedFile{m_input, message, {}, {}, m_subfolder});
}

void ConversionJob::cleanUp(bool converted)
{
    m_partial.remove();
    if (!converted && !m_claim.isEmpty())
        ReleaseOutputClaim(m_claim);
    m_claim.clear();
    // The intermediate is only needed between the two stages of one file.
    if (stageCount() == 2)
        QFile::remove(m_layout.intermediatePath());
    // A folder of converted clips sorts as the clips did.
    if (converted && m_keepDate && !m_output.isEmpty()) {
        const QDateTime modified = QFileInfo(m_input).lastModified();
        for (const QString &path : QStringList{m_output} + subtitlesBeside(m_output, m_startedAt)) {
            QFile file(path);
            if (modified.isValid() && file.open(QIODevice::ReadWrite))
                file.setFileTime(modified, QFileDevice::FileModificationTime);
        }
    }
    emit leftoversChanged();
}

void ConversionJob::end(bool converted, FailedFile failure, const QString &notes)
{
    if (!m_busy)
        return;
    cleanUp(converted);
    if (!converted)
        failure.logPath = m_log.path();
    m_loggedSincePrune += m_log.size();
    m_log.close();
    if (m_loggedSincePrune >= FileLog::PruneEveryBytes) {
        PruneLogs(m_layout.location(Location::Logs), FileLog::FolderBytes);
        m_loggedSincePrune = 0;
    }
    m_current = nullptr;
    m_busy = false;
    m_deferredStage = 0;
    m_progress.durationSeconds = 0;
    if (m_stopping)
        emit stopped(m_input);
    else
        emit finished(m_input, converted, failure, notes);
}
