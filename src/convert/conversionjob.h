#pragma once

#include "convert/conversionsettings.h"
#include "convert/encodercommand.h"
#include "convert/filelog.h"
#include "convert/progress.h"
#include "filelist/savedqueue.h"
#include "platform/layout.h"
#include "platform/partialfile.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTime>

#include <functional>

class DOSOutputs;

// A file the batch could not convert, and why.
struct FailedFile {
    QString path;
    QString reason; // the line that names the cause: the tool's last line, or the runner's message
    QString details; // the tool's lines before that one
    QString logPath; // the file's log, when one could be written
    QString subfolder; // where below the output folder its output was to go
};

// A converted file of which the tools left something out, and what.
struct FileNote {
    QString path;
    QString text; // one line per thing left out
};

// Takes one file at a time through its stages on a runner pair of its own: stage one on the
// runner its format names, stage two on the FFmpeg runner. In one-pass mode a two-stage format
// runs its stage-two command on the source itself. Each file's stages and their output go to a
// log of its own in the layout's log folder. Driven by the runners' signals; nothing here waits.
class ConversionJob : public QObject {
    Q_OBJECT

public:
    ConversionJob(DOSOutputs &objDOS, DOSOutputs &objffmpeg, QObject *parent = nullptr);

    // Its work folder holds its intermediate; every job of a batch needs a folder of its own.
    void setLayout(const Layout &layout) { m_layout = layout; }
    // Read when a file starts and again when its stage one ends.
    void setSettingsSource(std::function<ConversionSettings()> source);
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    // The names the batch has claimed so far, shared by its jobs.
    void setBatchClaims(QSet<QString> *claims) { m_batchClaims = claims; }
    void setOnePass(bool onePass) { m_onePass = onePass; }
    // The finished file takes the source's modification time.
    void setKeepDate(bool keepDate) { m_keepDate = keepDate; }
    // Set in the environment of both its tools (the FFmpeg thread count of several jobs).
    void setToolEnvironment(const QMap<QString, QString> &overrides);

    // The output goes to subfolder (a relative path, made as needed) below the output folder.
    void start(const QString &inputPath, const QString &subfolder = {});
    // Stops the running tool; stopped() follows.
    void stop();
    // Suspends the running tool where it stands; a stage that would start meanwhile waits.
    void pause();
    void resume();

    // What the current run has made in the output and work folders and removes when it ends:
    // the claimed output name and the partial file. A program that dies leaves them behind.
    RunLeftovers leftovers() const;

    bool isBusy() const { return m_busy; }
    QString inputPath() const { return m_input; }
    // How far the current file has come, 0 to 1, over all its stages.
    double fraction() const;
    const ProgressState &progressState() const { return m_progress; }

signals:
    void stageStarted(const QString &inputPath, int stage, const EncoderCommand &command);
    void progressChanged(const ProgressDisplay &display);
    void runnerFailed(const QString &message);
    // failure says why a file was not converted; notes, what was left out of a converted one.
    void finished(const QString &inputPath, bool converted, const FailedFile &failure,
                  const QString &notes);
    void stopped(const QString &inputPath);
    void leftoversChanged();

private:
    static QStringList subtitlesBeside(const QString &output, const QDateTime &since);
    int stageCount() const;
    ConversionSettings readSettings() const;
    void runStage(int stage);
    void onOutput(const ProgressUpdate &update);
    void onStageOver(int exitCode, bool crashed);
    void onStageFailed(const QString &message);
    void end(bool converted, FailedFile failure = {}, const QString &notes = {});
    void cleanUp(bool converted);

    DOSOutputs &m_objDOS;
    DOSOutputs &m_objffmpeg;
    Layout m_layout;
    std::function<ConversionSettings()> m_settingsSource;
    std::function<QTime()> m_clock;
    QSet<QString> *m_batchClaims = nullptr;
    bool m_onePass = false;
    bool m_keepDate = false;
    QDateTime m_startedAt; // of the current file
    QMap<QString, QString> m_toolEnvironment;

    DOSOutputs *m_current = nullptr; // the runner of the stage under way
    bool m_busy = false;
    bool m_stopping = false;
    bool m_paused = false;
    int m_deferredStage = 0; // the stage to start on resume
    int m_stage = 0;
    double m_stageFraction = 0;
    ConversionSettings m_settings; // of the current file
    QString m_input;
    QString m_subfolder;
    QString m_output; // the final file of the current file's last stage
    QString m_claim; // the output name claimed for the current file
    QStringList m_notes; // what the tools left out of the current file
    PartialFile m_partial; // the file the running tool writes until it is finished
    FileLog m_log;
    qint64 m_loggedSincePrune = FileLog::PruneEveryBytes; // the first file prunes what was there
    ProgressState m_progress;
};
