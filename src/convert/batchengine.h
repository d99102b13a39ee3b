#pragma once

#include "convert/conversionjob.h"
#include "convert/conversionsettings.h"
#include "convert/encodercommand.h"
#include "convert/progress.h"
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

// One message naming every failed file with its log, its reason and the tool's lines before it.
QString FailureReport(const QList<FailedFile> &failures);
// One message naming every converted file of which something was left out, and what.
QString NotesReport(const QList<FailedFile> &notes);

// Converts the queued files: each job takes the first file no other job holds, runs its stages,
// and takes the next when it is done, until the queue is empty. With one job (the default) the
// head of the queue is always the file under way. Files leave the queue when they are done;
// failed ones come back at its end when the batch ends. Driven by the runners' signals; nothing
// here waits.
class BatchEngine : public QObject {
    Q_OBJECT

public:
    // objDOS and objffmpeg are the first job's runners; further jobs bring their own.
    BatchEngine(FileList &queue, DOSOutputs &objDOS, DOSOutputs &objffmpeg,
                QObject *parent = nullptr);
    ~BatchEngine() override;

    void setLayout(const Layout &layout) { m_layout = layout; }
    // Why the layout has no work folder (it names the folder that could not be made), for the
    // message a start gives then.
    void setWorkFolderError(const QString &error) { m_workFolderError = error; }
    // Read for every file, as the window reads its controls; the output folder it names is made
    // (with its parents) when missing, also one that changed mid-batch.
    void setSettingsSource(std::function<ConversionSettings()> source);
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    // The finish opens the output folder and, when soundPrompt() is 0, plays the sound.
    void setOpenFolderHook(std::function<void(const QString &)> hook);
    void setPlaySoundHook(std::function<void()> hook);
    void setSoundPromptSource(std::function<int()> source);
    // How many files are converted at once (1 or more); taken at the next Start.
    void setJobCount(int jobs) { m_jobCount = qMax(1, jobs); }
    int jobCount() const { return m_jobCount; }
    // Two-stage formats in one run from the source; taken at the next Start.
    void setOnePass(bool onePass) { m_onePass = onePass; }
    // Outputs take their source's modification time; taken at the next Start.
    void setKeepDate(bool keepDate) { m_keepDate = keepDate; }
    // How outputs are named; taken at the next Start.
    void setOutputNaming(OutputNaming naming) { m_naming = naming; }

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
    int filesTotal() const;
    // The converted files of the last batch of which a tool left something out, and what.
    const QList<FailedFile> &notes() const { return m_notes; }
    double overallFraction() const;

    const ProgressState &progressState() const;
    int DurationSeconds() const { return progressState().durationSeconds; }

signals:
    // The output folder with its separator, as the batch uses it; the window shows it.
    void outputFolderChanged(const QString &folder);
    void stageStarted(const QString &inputPath, int stage, const EncoderCommand &command);
    // With one job, what its tool's output shows; with several, the whole batch's progress.
    void progressChanged(const ProgressDisplay &display);
    // Each job's own progress, whatever the number of jobs.
    void jobProgressChanged(int job, const QString &inputPath, const ProgressDisplay &display);
    // failure says why a file was not converted.
    void fileFinished(const QString &inputPath, bool converted, const FailedFile &failure);
    void runnerFailed(const QString &message);
    void leftoversChanged();
    void pausedChanged(bool paused);
    // After the finish hooks; the failed files are back in the queue.
    void finished(const QList<FailedFile> &failures, bool stopped);

private:
    struct Job;

    ConversionSettings currentSettings();
    QString unwritableOutputFolder(const QString &outputFolder) const;
    void prepareJobs();
    void takeNext(Job &job);
    void onJobFinished(Job &job, const QString &input, bool converted, const FailedFile &failure);
    void onJobStopped();
    void showOverallProgress();
    bool anyJobBusy() const;
    void finishBatch();

    FileList &m_queue;
    Layout m_layout;
    QString m_workFolderError;
    std::function<ConversionSettings()> m_settingsSource;
    std::function<QTime()> m_clock;
    std::function<void(const QString &)> m_openFolder;
    std::function<void()> m_playSound;
    std::function<int()> m_soundPrompt;
    int m_jobCount = 1;
    bool m_onePass = false;
    bool m_keepDate = true;
    OutputNaming m_naming = OutputNaming::Time;

    std::vector<std::unique_ptr<Job>> m_jobs; // the first runs on the window's two runners
    bool m_running = false;
    bool m_stopping = false;
    bool m_finishing = false;
    bool m_paused = false;
    QList<Job *> m_waiting; // jobs that were to take a file while paused
    int m_taken = 0; // the first m_taken rows of the queue are under way
    int m_finished = 0; // files done (either way) in this batch
    ConversionSettings m_settings; // as last read
    QString m_spinner = QStringLiteral("-");
    QSet<QString> m_claimedOutputs;
    QList<FailedFile> m_failures;
    QList<FailedFile> m_notes;
};
