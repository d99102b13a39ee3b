#pragma once

#include "convert/command.h"
#include "convert/conversionsettings.h"
#include "convert/progress.h"
#include "platform/layout.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTime>

#include <functional>

class DOSOutputs;
class FileList;

// A file the batch could not convert, and why.
struct FailedFile {
    QString path;
    QString reason; // the line that names the cause: the tool's last line, or the runner's message
    QString details; // the tool's lines before that one
};

// One message naming every failed file with its reason and the tool's lines before it.
QString FailureReport(const QList<FailedFile> &failures);

// Converts the queued files one after another: stage one on the runner the format names, stage
// two where the format has one, then the next head of the queue until the queue is empty.
// Driven by the runners' signals; nothing here waits.
class BatchEngine : public QObject {
    Q_OBJECT

public:
    BatchEngine(FileList &queue, DOSOutputs &objDOS, DOSOutputs &objffmpeg,
                QObject *parent = nullptr);

    void setLayout(const Layout &layout) { m_layout = layout; }
    // Read for every file, as the window reads its controls.
    void setSettingsSource(std::function<ConversionSettings()> source);
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    // The finish opens the output folder and, when soundPrompt() is 0, plays the sound.
    void setOpenFolderHook(std::function<void(const QString &)> hook);
    void setPlaySoundHook(std::function<void()> hook);
    void setSoundPromptSource(std::function<int()> source);

    // Starts the batch; false, with nothing changed, when the queue is empty or the work folder
    // is missing (runnerFailed says so).
    bool Start();
    // Stops the running tool; the batch ends without opening the folder or playing the sound.
    void Stop();
    bool isRunning() const { return m_running; }

    const ProgressState &progressState() const { return m_progress; }
    int DurationSeconds() const { return m_progress.durationSeconds; }

signals:
    // The output folder with its separator, as the batch uses it; the window shows it.
    void outputFolderChanged(const QString &folder);
    void stageStarted(const QString &inputPath, int stage, const Command &command);
    void progressChanged(const ProgressDisplay &display);
    void fileFinished(const QString &inputPath, bool converted);
    void runnerFailed(const QString &message);
    // After the finish hooks; the failed files are back in the queue.
    void finished(const QList<FailedFile> &failures, bool stopped);

private:
    ConversionSettings currentSettings();
    void startHead();
    void runStage(int stage);
    void onOutput(const ProgressUpdate &update);
    void onStageOver(int exitCode, bool crashed);
    void onStageFailed(const QString &message);
    void finishFile(bool converted, const FailedFile &failure = {});
    void cleanUpFile(bool converted);
    void finishBatch();

    FileList &m_queue;
    DOSOutputs &m_objDOS;
    DOSOutputs &m_objffmpeg;
    Layout m_layout;
    std::function<ConversionSettings()> m_settingsSource;
    std::function<QTime()> m_clock;
    std::function<void(const QString &)> m_openFolder;
    std::function<void()> m_playSound;
    std::function<int()> m_soundPrompt;

    DOSOutputs *m_current = nullptr; // the runner of the stage under way
    bool m_running = false;
    bool m_stopping = false;
    int m_stage = 0;
    ConversionSettings m_settings; // of the current file
    QString m_head;
    ProgressState m_progress;
    QSet<QString> m_claimedOutputs;
    QString m_claim; // the output name claimed for the current file
    QList<FailedFile> m_failures;
};
