#include "batchcli.h"

#include "app/batchfiles.h"
#include "app/batchsignals.h"
#include "app/hardwarechoice.h"
#include "app/jsonprogressoutput.h"
#include "app/terminaltext.h"
#include "platform/workfolder.h"
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace {

constexpr int BarWidth = 30;

// A report's lines as the terminal shows them; its lines stay lines.
QString linesForTerminal(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = TerminalText(line);
    return lines.join(QLatin1Char('\n'));
}

QList<FailedFile> forTerminal(QList<FailedFile> files)
{
    for (FailedFile &file : files) {
        file.path = TerminalText(file.path);
        file.logPath = TerminalText(file.logPath);
        file.reason = linesForTerminal(file.reason);
        file.details = linesForTerminal(file.details);
    }
    return files;
}

QList<FileNote> forTerminal(QList<FileNote> notes)
{
    for (FileNote &note : notes) {
        note.path = TerminalText(note.path);
        note.text = linesForTerminal(note.text);
    }
    return notes;
}

} // namespace

BatchCommand::BatchCommand(const BatchSetup &setup, const QStringList &files, bool jsonProgress,
                           bool liveProgress, QObject *parent)
    : QObject(parent)
    , m_err(stderr)
    , m_live(liveProgress)
    , m_engine(m_queue)
{
    const BatchFiles queued = BatchFiles::Of(files, setup.layout.separator);
    for (const QString &message : queued.messages)
        m_err << "velkarin: " << message << '\n';
    m_queue.AddPaths(queued.paths, {}, queued.subfolders);
    m_total = m_queue.Count();
    setup.applyTo(m_engine, m_total);
    m_jobLines.resize(m_engine.jobCount());
    connect(&m_engine, &BatchEngine::stageStarted, this, &BatchCommand::showStage);
    if (m_engine.jobCount() == 1)
        connect(&m_engine, &BatchEngine::progressChanged, this, &BatchCommand::showProgress);
    else
        connect(&m_engine, &BatchEngine::jobProgressChanged, this, &BatchCommand::showJobProgress);
    connect(&m_engine, &BatchEngine::fileFinished, this,
            [this](const QueueRow &, bool converted) { m_converted += converted ? 1 : 0; });
    connect(&m_engine, &BatchEngine::outputDescribed, this, &BatchCommand::showOutputFacts);
    connect(&m_engine, &BatchEngine::finished, this,
            [this](const QList<FailedFile> &failures) { showSummary(failures); });
    // A tool that cannot start fails its file, which the summary names; a batch that cannot start
    // at all says why here.
    connect(&m_engine, &BatchEngine::runnerFailed, this, [this](const QString &message) {
        if (!m_engine.isRunning()) {
            m_err << "velkarin: " << TerminalText(message) << '\n';
            m_err.flush();
        }
    });
    if (jsonProgress) {
        // Like stderr: once nobody reads stdout, the batch ends.
        auto *json = new JsonProgressOutput(m_engine, m_queue, stdout, this);
        connect(json, &JsonProgressOutput::writeFailed, this, [this] { stop(1); });
    }
}

void BatchCommand::start()
{
    // Folders that hold nothing to convert leave nothing to do: as a command line naming no file.
    if (m_stopStatus == 0 && m_total == 0) {
        m_err.flush();
        emit done(2);
    } else if (m_stopStatus == 0 && !m_engine.Start()) {
        emit done(1);
    }
}

void BatchCommand::stop(int exitStatus)
{
    if (m_stopStatus != 0)
        return;
    m_stopStatus = exitStatus;
    if (m_engine.isRunning())
        m_engine.Stop(); // finished() follows once the encoder is gone
    else
        emit done(m_stopStatus);
}

// Nobody reads the progress any more once stderr fails (a closed pipe): that ends the batch.
void BatchCommand::flush()
{
    m_err.flush();
    std::fflush(stderr);
    // Queued: this runs while the engine is starting a tool, which must be under way to be stopped.
    if (m_err.status() != QTextStream::Ok || std::ferror(stderr))
        QMetaObject::invokeMethod(
            this, [this] { stop(1); }, Qt::QueuedConnection);
}

void BatchCommand::showStage(const QueueRow &row, int stage, const EncoderCommand &)
{
    // With several jobs a file's stage two follows other files' stage one: it keeps its number.
    if (stage == 1)
        m_fileNumbers[row.id] = ++m_fileNumber;
    m_currentName = TerminalText(QFileInfo(row.path).fileName());
    m_lastStep = -1;
    if (m_live && m_jobLines.size() > 1)
        eraseJobLines();
    else if (m_live)
        m_err << '\n';
    m_err << tr("[%1/%2] %3：第 %4 步")
                 .arg(m_fileNumbers.value(row.id, m_fileNumber))
                 .arg(m_total)
                 .arg(m_currentName)
                 .arg(stage)
          << '\n';
    flush();
}

// The encoder that made the file's video and its measured quality, on a line of its own.
void BatchCommand::showOutputFacts(const QueueRow &row, const OutputFacts &facts)
{
    if (m_live && m_jobLines.size() > 1)
        eraseJobLines();
    else if (m_live)
        m_err << '\n';
    m_err << "  " << TerminalText(QFileInfo(row.path).fileName()) << ": " << facts.text() << '\n';
    flush();
}

void BatchCommand::showProgress(const ProgressDisplay &display)
{
    const int percent = qBound(0, qRound(display.fraction * 100), 100);
    if (m_live) {
        m_err << '\r' << barLine(percent, m_currentName);
    } else if (percent / 10 > m_lastStep) {
        // Plain lines for logs: one per tenth.
        m_lastStep = percent / 10;
        m_err << "  " << percent << "%\n";
    } else {
        return;
    }
    flush();
}

QString BatchCommand::barLine(int percent, const QString &name) const
{
    const int filled = percent * BarWidth / 100;
    return QLatin1Char('[') + QString(filled, QLatin1Char('#'))
        + QString(BarWidth - filled, QLatin1Char('.')) + QStringLiteral("] ")
        + QString::number(percent).rightJustified(3) + QStringLiteral("% ") + name;
}

void BatchCommand::showJobProgress(int job, const QueueRow &row, const ProgressDisplay &display)
{
    if (job < 0 || job >= m_jobLines.size())
        return;
    JobLine &line = m_jobLines[job];
    const QString name = TerminalText(QFileInfo(row.path).fileName());
    const int percent = qBound(0, qRound(display.fraction * 100), 100);
    if (name != line.name || percent < line.percent)
        line.lastStep = -1; // a new file or its next stage
    line.name = name;
    line.percent = percent;
    if (m_live) {
        // The block of job lines is drawn again in place: up to its first line, then each line.
        if (m_drawnLines > 0)
            m_err << "\x1b[" << m_drawnLines << 'F';
        for (int i = 0; i < m_jobLines.size(); ++i)
            m_err << "\x1b[2K" << tr("任务 %1 ").arg(i + 1)
                  << barLine(m_jobLines[i].percent, m_jobLines[i].name) << '\n';
        m_drawnLines = int(m_jobLines.size());
    } else if (line.percent / 10 > line.lastStep) {
        line.lastStep = line.percent / 10;
        m_err << tr("  任务 %1：%2% %3").arg(job + 1).arg(line.percent).arg(line.name) << '\n';
    } else {
        return;
    }
    flush();
}

void BatchCommand::eraseJobLines()
{
    if (m_drawnLines > 0)
        m_err << "\x1b[" << m_drawnLines << 'F' << "\x1b[J";
    m_drawnLines = 0;
}

void BatchCommand::showSummary(const QList<FailedFile> &failures)
{
    if (m_live && m_jobLines.size() > 1)
        eraseJobLines();
    else if (m_live)
        m_err << '\n';
    if (m_stopStatus != 0)
        m_err << tr("已停止。");
    m_err << tr("已转换 %1 个文件（共 %n 个），输出到 %2", nullptr, m_total)
                 .arg(m_converted)
                 .arg(TerminalText(m_engine.settings().outputFolder))
          << '\n';
    if (!m_engine.notes().isEmpty())
        m_err << NotesReport(forTerminal(m_engine.notes())) << '\n';
    if (!failures.isEmpty())
        m_err << FailureReport(forTerminal(failures)) << '\n';
    m_err.flush();
    if (m_stopStatus != 0)
        emit done(m_stopStatus);
    else
        emit done(failures.isEmpty() ? 0 : 1);
}

int RunBatchCommand(const CommandLineRequest &request, const QString &executableFolder)
{
    // Before anything can write to a pipe that may close: a write error then stops the batch.
    IgnoreBrokenPipes();
    BatchSignals batchSignals;

    Layout layout = Layout::forProgram(request.home, executableFolder);
    const WorkFolder work(layout.location(Location::WorkRoot));
    if (!work.isValid()) {
        QTextStream(stderr) << "velkarin: " << work.errorString() << '\n';
        return 1;
    }
    layout.workFolder = work.path();
    if (const QString problem = layout.stateProblem(); !problem.isEmpty())
        QTextStream(stderr) << "velkarin: " << BatchCommand::tr("不写日志：%1").arg(problem)
                            << '\n';
    BatchSetup setup = BatchSetup::Of(SettingsStore(layout));
    request.applyTo(setup);
    // A card named outright that does not work: nothing is converted, as the user asked.
    HardwareProbe probe(HardwareProbe::ProgramFfmpeg(setup.layout));
    if (const QString error = ChooseHardware(request.hardware, probe, setup.settings);
        !error.isEmpty()) {
        QTextStream(stderr) << "velkarin: " << TerminalText(error) << '\n';
        return 1;
    }
    for (const QString &note : request.unusedOptionNotes(setup.settings))
        QTextStream(stderr) << "velkarin: " << note << '\n';
    BatchCommand command(setup, request.files, request.jsonProgress, isatty(fileno(stderr)) != 0);
    batchSignals.watch(command.engine());
    QObject::connect(&batchSignals, &BatchSignals::stopRequested, &command,
                     [&command](int signalNumber) { command.stop(128 + signalNumber); });
    QObject::connect(&command, &BatchCommand::done, QCoreApplication::instance(),
                     &QCoreApplication::exit, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&command, &BatchCommand::start, Qt::QueuedConnection);
    return QCoreApplication::exec();
}
