#pragma once

#include "adapterplan.h"
#include "ffmpegtext.h"
#include "fitpasses.h"
#include "linesplitter.h"
#include "outputcheck.h"
#include "outputtarget.h"
#include "platform/partialfile.h"
#include "qualitymeasure.h"
#include "sourcecarry.h"
#include "sourcedescriber.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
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
// file. A plan that fits the output to its destination (a size limit, a loudness) first waits for
// the source's description, then runs what it needs before the output's run: a loudness
// measuring run per audio track and the encoder's first pass; an output over the limit is
// encoded once more at a lower rate. Its time= lines map each run into its share of one whole,
// so the program sees one progress from 0 to 100. A run on the graphics card that fails is made
// again in software; a measured output has its quality printed once it is in place. Ends with
// finished(exit code): 0 done, 1 FFmpeg failed, ended short or left an incomplete file, 2 bad
// input or output, 3 no FFmpeg, 4 the output name is taken, 128 + signal when stopped.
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
        Measuring, // the file is in place; its quality is measured against the source
        Stopping, // FFmpeg was asked to quit and is killed after a bound
        Done // finished() is on its way; nothing changes any more
    };

    bool preparePartial(QString *why);
    void startDescribing();
    bool fitsDestination() const { return m_plan.sizeLimit > 0 || m_plan.loudness.has_value(); }
    bool applyDescription(const SourceDescription &source);
    void planPasses(const SourceFacts &facts);
    void runNextPrePass();
    void endPrePass(int exitCode, QProcess::ExitStatus status);
    void takeLoudness();
    int outputSampleRate(qsizetype track) const;
    bool encodeAgainToFitLimit();
    void startRun(const QStringList &arguments);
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
    bool fallBackToSoftware(int exitCode, QProcess::ExitStatus status);
    void onMeasured(const std::optional<MeasuredQuality> &quality, const QString &why);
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
    QualityMeasure m_measure;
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

    // A run before the output's, and its share of the whole progress.
    struct PrePass {
        bool measuresLoudness = false; // else the encoder's first pass
        QStringList arguments = {}; // of a measure
        double start = 0;
        double length = 0;
    };
    QList<PrePass> m_prePasses;
    qsizetype m_prePass = -1; // the one running; -1 once the output's run is under way
    std::optional<QTemporaryDir> m_passFolder; // the first pass's statistics
    qint64 m_videoBitrate = 0; // bit/s, under a size limit
    bool m_twoPass = false;
    QList<SizeTry> m_sizeTries; // the encodes that missed the limit
    qint64 m_keptBytes = 0; // of the output under the limit kept in the pass folder
    qint64 m_audioBitsPerSecond = 0;
    double m_duration = 0; // the source's length as described
    double m_spanStart = 0; // of the run under way, as shares of the whole progress
    double m_spanLength = 1;
    double m_outputStart = 0; // the output's own run
    double m_outputLength = 1;
};
