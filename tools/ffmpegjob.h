#pragma once

#include "adapterplan.h"
#include "ffmpegtext.h"
#include "linesplitter.h"
#include "outputcheck.h"
#include "outputtarget.h"
#include "platform/partialfile.h"
#include "sourcecarry.h"
#include "sourcedescriber.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

// One FFmpeg run for an adapter: writes into a partial file beside the target (the one the
// program handed down in VELKARIN_PARTIAL, else one of its own), prints progress in the
// adapter's style, and moves the file to its name only when FFmpeg succeeded without a write
// error, wrote as much as the input said it holds, the file holds what FFmpeg said it wrote, and
// nothing took the name meanwhile. A run that FFmpeg refuses in a way the plan knows a repair for
// is made again with it. Failure, a stop request or a reader that went away removes the partial
// file. Ends with finished(exit code): 0 done, 1 FFmpeg failed, ended short or left an incomplete
// file, 2 bad input or output, 3 no FFmpeg, 4 the output name is taken, 128 + signal when
// stopped.
class FfmpegJob : public QObject {
    Q_OBJECT
public:
    enum class ProgressStyle {
        MEncoder, // "Pos: ... ( 5%) ..." lines only
        Ffmpeg // FFmpeg's own text, with time= in seconds
    };

    FfmpegJob(QString toolName, AdapterPlan plan, ProgressStyle style, QObject *parent = nullptr);
    ~FfmpegJob() override;

    void start();
    // Runs nothing and writes nothing: prints the line that start() prints before its FFmpeg
    // run, for the run it would end up with (described as a run describes its source), and
    // ends with finished(0).
    void printPlan();
    // Asks FFmpeg to quit, kills it when it has not within a bound, then ends.
    void stop(int signalNumber);

    // VELKARIN_FFMPEG when set, then ffmpeg beside the adapter, then PATH; empty with *why set
    // when none is there.
    static QString locateFfmpeg(QString *why);

signals:
    void finished(int exitCode);

private:
    enum class State {
        Idle, // not started
        Running, // FFmpeg converts (again, after a repair)
        Checking, // ffprobe checks the finished file
        Stopping, // FFmpeg was asked to quit and is killed after a bound
        Done // finished() is on its way; nothing changes any more
    };

    bool preparePartial(QString *why);
    void startDescribing();
    void onSourceDescribed(const SourceFacts &facts);
    void planDescribed(const SourceFacts &facts);
    void printRunLine();
    void takeDescription(const SourceDescription &source);
    void endDescribing();
    void conclude(int exitCode, QProcess::ExitStatus status);
    void finishSideFiles();
    void runFfmpeg();
    void readOutput();
    void handleLine(const QByteArray &line);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    qsizetype nextRepair() const;
    void failShort(double expected);
    void checkOutput();
    void onOutputChecked(const QString &failure);
    void finishSuccessfully();
    void fail(const QString &message, int exitCode = 1);
    bool writeLine(const QByteArray &line);
    void writeOut(const QByteArray &line);
    void warn(const QString &message) const;

    QString m_toolName;
    AdapterPlan m_plan;
    ProgressStyle m_style;
    State m_state = State::Idle;
    bool m_planOnly = false;
    QString m_planWritePath; // the partial file a planned run would write
    int m_stopSignal = 0; // what asked for the stop, while Stopping
    QString m_ffmpeg;
    QProcess m_process;
    OutputCheck m_outputCheck;
    // Describes the source beside FFmpeg's first run, which goes on when FFmpeg's own choice
    // keeps all there is and is run again with the described plan otherwise.
    SourceDescriber m_describer;
    SourceFacts m_source; // what the describer found
    bool m_restarting = false; // FFmpeg is killed to run again with the described plan
    QString m_describedFailure; // the source cannot give this output at all
    std::optional<std::pair<int, QProcess::ExitStatus>> m_heldEnd; // waits for the description
    QTimer m_killTimer;
    OutputTarget m_target;
    PartialFile m_partial;
    std::vector<PartialFile> m_sidePartials; // one per plan side file
    LineSplitter m_lines;
    QList<QByteArray> m_lastLines; // FFmpeg's latest messages, for a failure's one line
    OutputStreams m_outputStreams; // what this run says it writes
    bool m_writeFailed = false; // this run said it could not write the file
    QSet<qsizetype> m_repairsTriggered; // in this run
    QSet<qsizetype> m_repairsApplied;
    InputLength m_input;
    double m_lastSeconds = 0;
    qint64 m_lastFrame = 0;
    double m_lastFps = 0;
};
