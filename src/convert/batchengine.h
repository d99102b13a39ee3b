#pragma once

#include "convert/conversionjob.h"
#include "convert/conversionsettings.h"
#include "convert/encodercommand.h"
#include "convert/progress.h"
#include "filelist/queuerow.h"
#include "filelist/savedqueue.h"
#include "platform/layout.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

class DOSOutputs;
class FileList;

// The thread count each FFmpeg run gets when jobs files are converted at once: the processors
// shared out, at least one each.
int FfmpegThreadsPerJob(int jobs);
// What every tool of a batch of that many jobs is told: several jobs share the processors, so
// each FFmpeg run gets its share of the threads; one job leaves FFmpeg its own choice.
QMap<QString, QString> BatchToolEnvironment(int jobs);

// One message naming every failed file with its log, its reason and the tool's lines before it.
QString FailureReport(const QList<FailedFile> &failures);
// One message naming every converted file of which something was left out, and what.
QString NotesReport(const QList<FileNote> &notes);
// What a batch's end shows: the failures, then the notes; empty when there is neither.
QString BatchReport(const QList<FailedFile> &failures, const QList<FileNote> &notes);

// Converts the queued files: each job takes the first file no other job holds, runs its stages,
// and takes the next when it is done, until the queue is empty. With one job (the default) the
// head of the queue is always the file under way. Files leave the queue when they are done;
// failed ones come back at its end when the batch ends. It converts with the settings it was given
// before the start and owns every job's runners. Driven by the runners' signals; nothing here
// waits.
class BatchEngine : public QObject {
    Q_OBJECT

public:
    explicit BatchEngine(FileList &queue, QObject *parent = nullptr);
    ~BatchEngine() override;

    // The first job's runners, the children named objDOS and objffmpeg.
    DOSOutputs &objDOS() const;
    DOSOutputs &objffmpeg() const;

    void setLayout(const Layout &layout) { m_layout = layout; }
    // Why the layout has no work folder (it names the folder that could not be made), for the
    // message a start gives then.
    void setWorkFolderError(const QString &error) { m_workFolderError = error; }
    // What the files are converted with, from the next Start on; the output folder takes the
    // separator at its end (see settings()).
    void setSettings(const ConversionSettings &settings);
    // Another output folder, chosen while the batch runs: the files that start from now on go
    // there. The folder is made (with its parents) when a file needs it.
    void setOutputFolder(const QString &folder);
    // The settings as the batch uses them.
    const ConversionSettings &settings() const { return m_settings; }
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    // How many files are converted at once (1 or more); taken at the next Start.
    void setJobCount(int jobs) { m_jobCount = qMax(1, jobs); }
    int jobCount() const { return m_jobCount; }
    // Two-stage formats in one run from the source; taken at the next Start.
    void setOnePass(bool onePass) { m_onePass = onePass; }
    // Outputs take their source's modification time; taken at the next Start.
    void setKeepDate(bool keepDate) { m_keepDate = keepDate; }

    // Starts the batch; false, with nothing started, when the queue is empty, the work folder is
    // missing or a folder the outputs go to cannot be written (runnerFailed says so).
    bool Start();
    // Stops every running tool; the batch ends without opening the folder or playing the sound.
    void Stop();
    // Lets the files under way finish and starts no other; then the batch ends as a stopped one,
    // the rest still queued.
    void finishThenStop();
    bool isFinishing() const { return m_finishing; }
    // Suspends every running tool where it stands, and lets them go on; no file starts meanwhile.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    bool isRunning() const { return m_running; }

    // What the runs under way have made and would remove at their end (see
    // ConversionJob::leftovers): the claimed output names and the partial files.
    RunLeftovers leftovers() const;

    // The batch so far: files done either way, all files (done, under way and queued), and how
    // far the whole batch has come, 0 to 1.
    int filesFinished() const { return m_finished; }
    // Of those, the files that failed.
    int filesFailed() const { return int(m_failures.size()); }
    int filesTotal() const;
    // The converted files of the last batch of which a tool left something out, and what.
    const QList<FileNote> &notes() const { return m_notes; }
    double overallFraction() const;

    const ProgressState &progressState() const;
    int DurationSeconds() const { return progressState().durationSeconds; }

signals:
    // Every signal about one file names its queue row, which tells a file queued twice apart.
    void stageStarted(const QueueRow &row, int stage, const EncoderCommand &command);
    // With one job, what its tool's output shows; with several, the whole batch's progress.
    void progressChanged(const ProgressDisplay &display);
    // Each job's own progress, whatever the number of jobs.
    void jobProgressChanged(int job, const QueueRow &row, const ProgressDisplay &display);
    // failure says why a file was not converted (the row then carries it and its log); notes,
    // what was left out of a converted one.
    void fileFinished(const QueueRow &row, bool converted, const FailedFile &failure,
                      const QString &notes);
    void runnerFailed(const QString &message);
    void leftoversChanged();
    void pausedChanged(bool paused);
    // A converted file's encoder and measured quality, just before its fileFinished.
    void outputDescribed(const QueueRow &row, const OutputFacts &facts);
    // finishThenStop took effect: the files under way are the batch's last.
    void finishing();
    // The failed files are back in the queue.
    void finished(const QList<FailedFile> &failures, bool stopped);

private:
    struct Job;

    ConversionSettings fileSettings() const;
    QString unwritableOutputFolder() const;
    void prepareJobs();
    void takeNext(Job &job);
    void onJobFinished(Job &job, bool converted, const FailedFile &failure, const QString &notes);
    void onJobStopped();
    void showOverallProgress();
    bool anyJobBusy() const;
    void finishBatch();

    FileList &m_queue;
    Layout m_layout;
    QString m_workFolderError;
    ConversionSettings m_settings;
    std::function<QTime()> m_clock;
    int m_jobCount = 1;
    bool m_onePass = false;
    bool m_keepDate = true;

    std::vector<std::unique_ptr<Job>> m_jobs;
    bool m_running = false;
    bool m_stopping = false;
    bool m_finishing = false;
    bool m_paused = false;
    QList<Job *> m_waiting; // jobs that were to take a file while paused
    int m_taken = 0; // the first m_taken rows of the queue are under way
    int m_finished = 0; // files done (either way) in this batch
    QString m_spinner = QStringLiteral("-");
    QSet<QString> m_claimedOutputs;
    HardwareSessions m_hardwareSessions;
    QList<FailedFile> m_failures;
    QList<QueueRow> m_failedRows; // back into the queue when the batch ends
    QList<FileNote> m_notes;
};
