#pragma once

#include "app/commandline.h"
#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "settings/batchsetup.h"

#include <QHash>
#include <QObject>
#include <QTextStream>

// velkarin --batch: the window's engine without a window. Progress goes to stderr, as a live bar
// on a terminal and as plain lines otherwise, one per running job when several files are
// converted at once; no folder is opened and no sound played.
class BatchCommand : public QObject {
    Q_OBJECT

public:
    // files are queued as given; a folder is searched as the window's folder command searches it.
    // jsonProgress: each file's progress as JSON lines on stdout too.
    BatchCommand(const BatchSetup &setup, const QStringList &files, bool jsonProgress,
                 bool liveProgress, QObject *parent = nullptr);

    // Starts the batch; done() follows with the exit status (0 all converted, 1 some failed or
    // the batch could not start, 2 the folders named hold nothing to convert).
    void start();
    // Ends the batch from outside as Stop does; done() then carries exitStatus.
    void stop(int exitStatus);
    BatchEngine &engine() { return m_engine; }

signals:
    void done(int exitStatus);

private:
    void flush();
    void showStage(const QueueRow &row, int stage, const EncoderCommand &command);
    void showProgress(const ProgressDisplay &display);
    void showJobProgress(int job, const QueueRow &row, const ProgressDisplay &display);
    void eraseJobLines();
    QString barLine(int percent, const QString &name) const;
    void showSummary(const QList<FailedFile> &failures);

    QTextStream m_err;
    bool m_live;
    int m_total = 0;
    int m_fileNumber = 0;
    QHash<quint64, int> m_fileNumbers; // the number each row got at its stage one
    int m_converted = 0;
    int m_lastStep = -1;
    struct JobLine {
        QString name;
        int percent = 0;
        int lastStep = -1;
    };
    QList<JobLine> m_jobLines; // with several jobs: one line each
    int m_drawnLines = 0; // job lines on the terminal below the cursor's line
    int m_stopStatus = 0; // non-zero once the batch is being stopped
    QString m_currentName;
    FileList m_queue;
    BatchEngine m_engine;
};

// Runs velkarin --batch in the running QCoreApplication, in a work folder of its own; returns the
// exit status. SIGTERM, SIGINT and SIGHUP stop the batch and give 128 + the signal's number;
// SIGTSTP suspends the tools and then the program, SIGCONT lets them all go on. The program folder
// is --home or the executable's folder (see Layout::forProgram).
int RunBatchCommand(const CommandLineRequest &request, const QString &executableFolder);
