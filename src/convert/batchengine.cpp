#include "batchengine.h"

#include "convert/outputnaming.h"
#include "filelist/filelist.h"
#include "platform/adaptercontract.h"
#include "platform/writablefolder.h"
#include "process/dosoutputs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <utility>

struct BatchEngine::Job {
    std::unique_ptr<DOSOutputs> objDOS;
    std::unique_ptr<DOSOutputs> objffmpeg;
    std::unique_ptr<ConversionJob> conversion;
    int index = 0;
    QueueRow row; // the file under way
};

int FfmpegThreadsPerJob(int jobs)
{
    return qMax(1, QThread::idealThreadCount() / qMax(1, jobs));
}

QMap<QString, QString> BatchToolEnvironment(int jobs)
{
    // N jobs do not start N times as many threads as there are processors.
    QMap<QString, QString> environment;
    if (jobs > 1)
        environment.insert(QLatin1String(FfmpegThreadsVariable),
                           QString::number(FfmpegThreadsPerJob(jobs)));
    return environment;
}

QString FailureReport(const QList<FailedFile> &failures)
{
    QString report = BatchEngine::tr("以下文件未能转换：");
    for (const FailedFile &failure : failures) {
        report += QStringLiteral("\n\n") + failure.path;
        if (!failure.logPath.isEmpty())
            report
                += BatchEngine::tr("（日志：%1）").arg(QDir::toNativeSeparators(failure.logPath));
        if (!failure.reason.isEmpty())
            report += QStringLiteral("\n") + failure.reason;
        if (!failure.details.isEmpty())
            report += QStringLiteral("\n") + failure.details;
    }
    return report;
}

QString NotesReport(const QList<FileNote> &notes)
{
    QString report = BatchEngine::tr("以下文件已转换，但有内容未能保留：");
    for (const FileNote &note : notes)
        report += QStringLiteral("\n\n") + note.path + QStringLiteral("\n") + note.text;
    return report;
}

QString BatchReport(const QList<FailedFile> &failures, const QList<FileNote> &notes)
{
    QStringList parts;
    if (!failures.isEmpty())
        parts << FailureReport(failures);
    if (!notes.isEmpty())
        parts << NotesReport(notes);
    return parts.join(QStringLiteral("\n\n"));
}

BatchEngine::BatchEngine(FileList &queue, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_clock([] { return QTime::currentTime(); })
{
    prepareJobs(); // the first job's runners exist from the start, under their names
}

BatchEngine::~BatchEngine() = default;

DOSOutputs &BatchEngine::objDOS() const
{
    return *m_jobs.front()->objDOS;
}

DOSOutputs &BatchEngine::objffmpeg() const
{
    return *m_jobs.front()->objffmpeg;
}

void BatchEngine::setSettings(const ConversionSettings &settings)
{
    m_settings = settings;
    setOutputFolder(settings.outputFolder);
}

void BatchEngine::setOutputFolder(const QString &folder)
{
    m_settings.outputFolder = WithTrailingSeparator(folder, m_layout.separator);
}

const ProgressState &BatchEngine::progressState() const
{
    return m_jobs.front()->conversion->progressState();
}

bool BatchEngine::Start()
{
    if (m_running || m_queue.Count() == 0)
        return false;
    if (m_layout.workFolder.isEmpty() || !QFileInfo(m_layout.workFolder).isDir()) {
        const QString which = m_layout.workFolder.isEmpty()
            ? m_workFolderError
            : QDir::toNativeSeparators(m_layout.workFolder);
        emit runnerFailed(tr("没有存放中间文件的工作目录：%1").arg(which));
        return false;
    }
    setOutputFolder(m_settings.outputFolder); // the layout's separator, set after the settings
    if (const QString error = unwritableOutputFolder(); !error.isEmpty()) {
        emit runnerFailed(error);
        return false;
    }
    m_running = true;
    m_stopping = false;
    m_finishing = false;
    m_paused = false;
    m_waiting.clear();
    m_taken = 0;
    m_finished = 0;
    m_failures.clear();
    m_failedRows.clear();
    m_notes.clear();
    m_claimedOutputs.clear();

    prepareJobs();
    for (int i = 0; i < m_jobCount; ++i)
        takeNext(*m_jobs[size_t(i)]);
    return true;
}

// Every folder the queued files go to is made and tried before any work starts: one that cannot
// be written would fail every file, each only after its first stage.
QString BatchEngine::unwritableOutputFolder() const
{
    const QString &outputFolder = m_settings.outputFolder;
    QStringList folders{outputFolder};
    for (int row = 0; row < m_queue.Count(); ++row) {
        const QString subfolder = m_queue.SubfolderAt(row);
        if (!subfolder.isEmpty() && !folders.contains(outputFolder + subfolder))
            folders << outputFolder + subfolder;
    }
    for (const QString &folder : folders) {
        if (const QString why = MakeWritableFolder(folder); !why.isEmpty())
            return tr("无法写入输出目录 %1：%2").arg(QDir::toNativeSeparators(folder), why);
    }
    return {};
}

// Each job has a runner pair of its own; jobs beyond the first get a work folder inside the
// batch's, so that no two intermediates share a name.
void BatchEngine::prepareJobs()
{
    while (int(m_jobs.size()) < qMax(1, m_jobCount)) {
        auto job = std::make_unique<Job>();
        job->index = int(m_jobs.size());
        job->objDOS = std::make_unique<DOSOutputs>();
        job->objffmpeg = std::make_unique<DOSOutputs>();
        if (job->index == 0) {
            // The names the window's runners have always had; tests find them by these.
            job->objDOS->setParent(this);
            job->objffmpeg->setParent(this);
            job->objDOS->setObjectName(QStringLiteral("objDOS"));
            job->objffmpeg->setObjectName(QStringLiteral("objffmpeg"));
        }
        job->conversion = std::make_unique<ConversionJob>(*job->objDOS, *job->objffmpeg);
        m_jobs.push_back(std::move(job));
    }
    const QMap<QString, QString> toolEnvironment = BatchToolEnvironment(m_jobCount);
    for (auto &job : m_jobs) {
        ConversionJob &conversion = *job->conversion;
        conversion.setToolEnvironment(toolEnvironment);
        Layout layout = m_layout;
        if (job->index > 0) {
            layout.workFolder += m_layout.separator + QStringLiteral("job%1").arg(job->index);
            QDir().mkpath(layout.workFolder);
        }
        conversion.disconnect(this);
        conversion.setLayout(layout);
        conversion.setClock(m_clock);
        conversion.setOnePass(m_onePass);
        conversion.setKeepDate(m_keepDate);
        conversion.setBatchClaims(&m_claimedOutputs);
        conversion.setHardwareSessions(&m_hardwareSessions);
        conversion.setSettingsSource([this] { return fileSettings(); });
        Job *raw = job.get();
        connect(&conversion, &ConversionJob::stageStarted, this,
                [this, raw](const QString &, int stage, const EncoderCommand &command) {
                    emit stageStarted(raw->row, stage, command);
                });
        connect(&conversion, &ConversionJob::runnerFailed, this, &BatchEngine::runnerFailed);
        connect(&conversion, &ConversionJob::progressChanged, this,
                [this, raw](const ProgressDisplay &display) {
                    emit jobProgressChanged(raw->index, raw->row, display);
                    if (m_jobCount == 1)
                        emit progressChanged(display);
                    else
                        showOverallProgress();
                });
        connect(
            &conversion, &ConversionJob::finished, this,
            [this, raw](const QString &, bool converted, const FailedFile &failure,
                        const QString &notes) { onJobFinished(*raw, converted, failure, notes); });
        connect(&conversion, &ConversionJob::stopped, this, &BatchEngine::onJobStopped);
        connect(&conversion, &ConversionJob::outputDescribed, this,
                [this, raw](const QString &, const OutputFacts &facts) {
                    emit outputDescribed(raw->row, facts);
                });
        connect(&conversion, &ConversionJob::leftoversChanged, this,
                &BatchEngine::leftoversChanged);
    }
}

void BatchEngine::Stop()
{
    if (!m_running || m_stopping)
        return;
    m_stopping = true;
    bool stopping = false;
    for (auto &job : m_jobs) {
        if (job->conversion->isBusy()) {
            job->conversion->stop();
            stopping = true;
        }
    }
    if (!stopping)
        QMetaObject::invokeMethod(this, &BatchEngine::onJobStopped, Qt::QueuedConnection);
}

void BatchEngine::finishThenStop()
{
    if (!m_running || m_stopping || m_finishing)
        return;
    m_finishing = true;
    emit finishing();
    if (!anyJobBusy())
        QMetaObject::invokeMethod(this, &BatchEngine::onJobStopped, Qt::QueuedConnection);
}

void BatchEngine::pause()
{
    if (!m_running || m_stopping || m_paused)
        return;
    m_paused = true;
    for (auto &job : m_jobs)
        job->conversion->pause();
    emit pausedChanged(true);
}

void BatchEngine::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    for (auto &job : m_jobs)
        job->conversion->resume();
    emit pausedChanged(false);
    for (Job *job : std::exchange(m_waiting, {}))
        takeNext(*job);
}

RunLeftovers BatchEngine::leftovers() const
{
    RunLeftovers leftovers;
    for (const auto &job : m_jobs)
        leftovers += job->conversion->leftovers();
    return leftovers;
}

ConversionSettings BatchEngine::fileSettings() const
{
    // A tool cannot write into a missing folder, and the folder may have changed since the start
    // (one chosen mid-batch, or the default taken when the choice was cancelled).
    if (!QFileInfo(m_settings.outputFolder).isDir())
        QDir().mkpath(m_settings.outputFolder);
    return m_settings;
}

void BatchEngine::takeNext(Job &job)
{
    if (!m_running || job.conversion->isBusy())
        return; // a step queued before the batch ended
    if (m_paused && !m_stopping && !m_finishing) {
        if (!m_waiting.contains(&job))
            m_waiting << &job;
        return;
    }
    if (m_stopping || m_finishing || m_taken >= m_queue.Count()) {
        if (!anyJobBusy())
            finishBatch();
        return;
    }
    job.row = m_queue.RowAt(m_taken++);
    job.conversion->start(job.row.path, job.row.subfolder);
}

bool BatchEngine::anyJobBusy() const
{
    for (const auto &job : m_jobs)
        if (job->conversion->isBusy())
            return true;
    return false;
}

void BatchEngine::onJobFinished(Job &job, bool converted, const FailedFile &failure,
                                const QString &notes)
{
    // The files under way are the first rows, in the order they were taken.
    const int row = m_queue.IndexOf(job.row.id);
    if (row == 0)
        m_queue.RemoveHead();
    else if (row > 0 && row < m_taken)
        m_queue.RemoveSelected(row);
    --m_taken;
    ++m_finished;
    job.row.failure = converted ? QString() : failure.reason;
    job.row.logPath = converted ? QString() : failure.logPath;
    if (!converted) {
        m_failures << failure;
        m_failedRows << job.row;
    } else if (!notes.isEmpty()) {
        m_notes << FileNote{job.row.path, notes};
    }
    emit fileFinished(job.row, converted, failure, notes);
    // Queued, so a long run of files that fail at once never deepens the stack.
    QMetaObject::invokeMethod(
        this, [this, &job] { takeNext(job); }, Qt::QueuedConnection);
}

void BatchEngine::onJobStopped()
{
    if (m_running && (m_stopping || m_finishing) && !anyJobBusy())
        finishBatch(); // the stopped files stay in the queue
}

int BatchEngine::filesTotal() const
{
    // Failed files are back in the queue once the batch has ended.
    return m_running ? m_finished + m_queue.Count() : m_finished;
}

double BatchEngine::overallFraction() const
{
    double done = m_finished;
    for (const auto &job : m_jobs)
        done += job->conversion->fraction();
    const int total = filesTotal();
    return total > 0 ? qBound(0.0, done / total, 1.0) : 0;
}

// Several jobs: one bar over the whole batch, in the stage-one label form.
void BatchEngine::showOverallProgress()
{
    const int percent = int(overallFraction() * 100);
    m_spinner = NextSpinner(m_spinner);
    ProgressDisplay display;
    display.fraction = percent / 100.0;
    // The stage-one parser's words (see progress.cpp), so both read alike in every language.
    display.label = percent == 100
        ? QCoreApplication::translate("Progress", "结束 ") + QStringLiteral("100%")
        : QCoreApplication::translate("Progress", "转换中")
            + QStringLiteral("%1 %2%").arg(m_spinner).arg(percent);
    emit progressChanged(display);
}

void BatchEngine::finishBatch()
{
    const bool stopped = m_stopping || m_finishing;
    m_running = false;
    m_stopping = false;
    m_finishing = false;
    m_waiting.clear();
    m_taken = 0;
    // A batch stopped while paused: its runners let their stopped tools go on already.
    if (m_paused) {
        m_paused = false;
        for (auto &job : m_jobs)
            job->conversion->resume();
        emit pausedChanged(false);
    }

    m_queue.AddRows(std::exchange(m_failedRows, {}));
    emit finished(m_failures, stopped);
}
