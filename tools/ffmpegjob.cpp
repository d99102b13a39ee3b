#include "ffmpegjob.h"

#include "ffmpegtext.h"
#include "fitpasses.h"
#include "platform/adaptercontract.h"
#include "platform/parentwatch.h"
#include "platform/partialname.h"
#include "sourcecarry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int keptLines = 32;
// FFmpeg gets this long to quit after SIGINT; the program waits longer than this for an adapter.
constexpr int killDelayMs = 2000;
// FFmpeg's output is taken in pieces of this size, so what waits to be split stays small.
constexpr qint64 readBytes = 64 * 1024;
// How often an output off its size limit is encoded again before the file fails (when over).
constexpr int maxSizeTries = 3;
// Shares of the whole progress: a loudness measure decodes only the sound, a first pass is
// faster than the second; an output under a limit leaves room at the end for encoding it again.
constexpr double loudnessWeight = 0.15;
constexpr double audioLoudnessWeight = 0.8;
constexpr double firstPassWeight = 0.8;
constexpr double limitedOutputShare = 0.95;
// The statistics file of a first pass, inside the pass folder (x265 reads ':' as a separator, so
// the name is relative to the run's working folder).
const QString passLog = QStringLiteral("pass");

QString signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
#ifdef Q_OS_UNIX
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGPIPE:
        return QStringLiteral("a closed output pipe");
#endif
    default:
        return QStringLiteral("signal %1").arg(number);
    }
}

// ffprobe beside the ffmpeg in use, else the one on PATH; empty when there is none.
QString locateFfprobe(const QString &ffmpeg)
{
    const QString beside = QFileInfo(ffmpeg).absolutePath() + QStringLiteral("/ffprobe");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QString secondsText(double seconds)
{
    return QString::number(seconds, 'f', seconds < 10 ? 1 : 0);
}

} // namespace

FfmpegJob::FfmpegJob(QString toolName, AdapterPlan plan, ProgressStyle style, QObject *parent)
    : QObject(parent)
    , m_toolName(std::move(toolName))
    , m_plan(std::move(plan))
    , m_style(style)
    , m_target(m_plan.outputPath)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::readyRead, this, &FfmpegJob::readOutput);
    connect(&m_process, &QProcess::finished, this, &FfmpegJob::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &FfmpegJob::onError);
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(killDelayMs);
    connect(&m_killTimer, &QTimer::timeout, &m_process, &QProcess::kill);
    connect(&m_outputCheck, &OutputCheck::finished, this, &FfmpegJob::onOutputChecked);
    connect(&m_describer, &SourceDescriber::finished, this, &FfmpegJob::onSourceDescribed);
    connect(&m_measure, &QualityMeasure::finished, this, &FfmpegJob::onMeasured);
#ifdef Q_OS_LINUX
    const pid_t adapter = ::getpid();
    m_process.setChildProcessModifier([adapter] {
        // Should the adapter be killed outright, FFmpeg goes with it: SIGKILL, since FFmpeg takes
        // SIGTERM as "finish the file". The program removes the partial file it made for the run.
        if (!EndWithParent(adapter, SIGKILL))
            ::_exit(127);
        // FFmpeg keeps its standard channels and opens its files itself: whatever else the
        // adapter holds, or inherited, closes on exec. Qt's own start-up pipe is close-on-exec
        // already and stays open until then. Kernels before 5.11 refuse the flag; the
        // descriptors made here are close-on-exec on their own.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    });
#endif
}

FfmpegJob::~FfmpegJob() = default;

QString FfmpegJob::locateFfmpeg(QString *why)
{
    const QString configured = qEnvironmentVariable(FfmpegVariable);
    if (!configured.isEmpty()) {
        const QFileInfo info(configured);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
        *why = QStringLiteral("ffmpeg not found: %1 names %2, which is no program")
                   .arg(QLatin1String(FfmpegVariable), configured);
        return {};
    }
#ifdef Q_OS_WIN
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg.exe");
#else
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg");
#endif
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (onPath.isEmpty())
        *why = QStringLiteral("ffmpeg not found beside the adapter nor on PATH");
    return onPath;
}

void FfmpegJob::start()
{
    const QFileInfo input(m_plan.inputPath);
    if (const QString problem = InputFileProblem(m_plan.inputPath); !problem.isEmpty())
        return fail(problem, AdapterBadFile);

    QString why;
    m_ffmpeg = locateFfmpeg(&why);
    if (m_ffmpeg.isEmpty())
        return fail(why, AdapterNoFfmpeg);

    // Absolute paths, so that FFmpeg's own working folder does not matter.
    m_plan.inputPath = input.absoluteFilePath();
    if (!m_plan.sourcePath.isEmpty()) {
        const QFileInfo source(m_plan.sourcePath);
        if (!source.isFile())
            return fail(QStringLiteral("source file not found: %1").arg(m_plan.sourcePath),
                        AdapterBadFile);
        m_plan.sourcePath = source.absoluteFilePath();
    }
    const QFileInfo target(m_plan.outputPath);
    m_plan.outputPath = target.absoluteFilePath();
    if (target.isDir())
        return fail(QStringLiteral("output is a folder: %1").arg(m_plan.outputPath),
                    AdapterBadFile);
    // The partial file first: a handed one that is refused leaves the output's name untouched,
    // whatever holds it.
    if (!preparePartial(&why))
        return fail(why, AdapterBadFile);
    m_target = OutputTarget(m_plan.outputPath);
    if (!m_target.inspect(&why))
        return fail(why, AdapterNameTaken);

    for (const QString &warning : std::as_const(m_plan.warnings))
        warn(warning);
    if (fitsDestination()) {
        // Every run of the plan follows from the description: the tracks, the length.
        const QString ffprobe = locateFfprobe(m_ffmpeg);
        if (ffprobe.isEmpty())
            return fail(QStringLiteral("ffprobe not found: a size limit or a loudness needs the "
                                       "source's description"),
                        AdapterNoFfmpeg);
        return m_describer.start(ffprobe, m_plan.inputPath);
    }
    runFfmpeg();
    startDescribing();
}

void FfmpegJob::printPlan()
{
    m_planOnly = true;
    QString why;
    m_ffmpeg = locateFfmpeg(&why);
    if (m_ffmpeg.isEmpty())
        return fail(why, AdapterNoFfmpeg);
    // Absolute as in a run; the input of a later stage (an intermediate) is not there yet.
    m_plan.inputPath = QFileInfo(m_plan.inputPath).absoluteFilePath();
    if (!m_plan.sourcePath.isEmpty())
        m_plan.sourcePath = QFileInfo(m_plan.sourcePath).absoluteFilePath();
    m_plan.outputPath = QFileInfo(m_plan.outputPath).absoluteFilePath();
    const QString handed = qEnvironmentVariable(PartialFileVariable);
    m_planWritePath = handed.isEmpty()
        ? PartialPathFor(m_plan.outputPath, QCoreApplication::applicationPid())
        : QFileInfo(handed).absoluteFilePath();
    // A run learns from the source what it writes in the end; so does the plan, from ffprobe.
    const QString ffprobe = locateFfprobe(m_ffmpeg);
    const QString source = m_plan.sourcePath.isEmpty() ? m_plan.inputPath : m_plan.sourcePath;
    if (ffprobe.isEmpty() || !QFileInfo(source).isFile())
        return printRunLine();
    m_describer.start(ffprobe, source);
}

// What a run would start again with once it knows the source: an intermediate takes every audio
// track (FFmpeg's own description tells the run), a final output what carryAlong adds.
void FfmpegJob::planDescribed(const SourceFacts &facts)
{
    if (facts.description && m_plan.intermediate) {
        if (facts.description->ofType(QStringLiteral("audio")).size() > 1
            && m_plan.streamOptions.isEmpty())
            keepEveryAudioTrack(m_plan);
    } else if (facts.description && !ownChoiceKeepsAll(m_plan, *facts.description)) {
        AdapterPlan described = m_plan;
        carryAlong(described, *facts.description);
        if (!described.isValid())
            return fail(described.error);
        for (SideFile &side : described.sideFiles)
            side.writePath = PartialPathFor(side.path, QCoreApplication::applicationPid());
        m_plan = described;
    }
    printRunLine();
}

void FfmpegJob::printRunLine()
{
    m_state = State::Done;
    const QStringList arguments = ffmpegArguments(m_plan, m_planWritePath);
    const bool written = writeLine(ffmpegRunLine(m_toolName, m_ffmpeg, arguments).toLocal8Bit());
    QMetaObject::invokeMethod(
        this, [this, written] { emit finished(written ? AdapterConverted : AdapterFailed); },
        Qt::QueuedConnection);
}

void FfmpegJob::startDescribing()
{
    // An intermediate needs no more than FFmpeg's own description of its input tells (its audio
    // tracks); without ffprobe the output gets what FFmpeg picks on its own: picture and sound.
    const QString ffprobe = m_plan.intermediate ? QString() : locateFfprobe(m_ffmpeg);
    if (ffprobe.isEmpty())
        return;
    m_describer.start(ffprobe, m_plan.sourcePath.isEmpty() ? m_plan.inputPath : m_plan.sourcePath);
}

void FfmpegJob::onSourceDescribed(const SourceFacts &facts)
{
    if (m_planOnly)
        return planDescribed(facts);
    if (fitsDestination()) {
        if (m_state == State::Idle) // else stopped while described
            planPasses(facts);
        return;
    }
    m_source = facts;
    if (facts.description && !ownChoiceKeepsAll(m_plan, *facts.description))
        return takeDescription(*facts.description);
    endDescribing();
}

// The run under way cannot write all the source holds: it is run again with the described plan,
// or it fails with the reason when the source cannot give this output.
void FfmpegJob::takeDescription(const SourceDescription &source)
{
    if (m_state != State::Running)
        return; // stopping
    AdapterPlan described = m_plan;
    carryAlong(described, source);
    if (!described.isValid()) {
        if (m_heldEnd)
            return fail(described.error);
        m_describedFailure = described.error;
        return m_process.kill(); // onFinished fails with it
    }
    applyDescription(source);
    if (m_heldEnd) {
        m_heldEnd.reset();
        return runFfmpeg();
    }
    m_restarting = true;
    m_process.kill(); // onFinished runs it again
}

// The plan with what the source carries along; false when the source cannot give this output
// (the job has failed then).
bool FfmpegJob::applyDescription(const SourceDescription &source)
{
    AdapterPlan described = m_plan;
    carryAlong(described, source);
    if (!described.isValid()) {
        fail(described.error);
        return false;
    }
    for (const QString &warning : described.warnings.mid(m_plan.warnings.size()))
        warn(warning);
    m_plan = described;
    // A side file that cannot be written costs its subtitles, not the whole file.
    for (qsizetype i = 0; i < m_plan.sideFiles.size();) {
        SideFile &side = m_plan.sideFiles[i];
        QString why;
        PartialFile partial
            = PartialFile::create(side.path, QCoreApplication::applicationPid(), &why);
        if (partial.isNull()) {
            warn(LeftOutNote(QStringLiteral("subtitles"), why));
            m_plan.sideFiles.removeAt(i);
            continue;
        }
        side.writePath = partial.path();
        m_sidePartials.push_back(std::move(partial));
        ++i;
    }
    return true;
}

void FfmpegJob::planPasses(const SourceFacts &facts)
{
    m_source = facts;
    if (facts.description && !applyDescription(*facts.description))
        return;
    m_duration = facts.description ? facts.description->seconds : 0;
    // Without a description FFmpeg picks one sound (if the source has any).
    const QList<int> tracks
        = m_plan.audioTracks.isEmpty() && !facts.description ? QList<int>{-1} : m_plan.audioTracks;

    QList<PrePass> passes;
    QList<double> weights;
    if (m_plan.loudness) {
        for (const int track : tracks) {
            passes << PrePass{true, loudnessMeasureArguments(m_plan, track, *m_plan.loudness)};
            weights << (m_plan.audioOnly ? audioLoudnessWeight : loudnessWeight);
        }
    }
    if (m_plan.sizeLimit > 0) {
        m_twoPass = hasFirstPass(videoEncoderOf(m_plan));
        const VideoBudget budget
            = videoBudget(m_plan.sizeLimit, m_duration,
                          audioBitsPerSecond(m_plan, int(tracks.size())), m_twoPass);
        if (!budget.error.isEmpty())
            return fail(budget.error);
        m_videoBitrate = budget.bitsPerSecond;
        m_audioBitsPerSecond = audioBitsPerSecond(m_plan, int(tracks.size()));
        // Both passes find their statistics here; an output under the limit waits here while
        // another try is made.
        m_passFolder.emplace(QDir::tempPath() + QStringLiteral("/velkarin-pass-XXXXXX"));
        if (!m_passFolder->isValid())
            return fail(QStringLiteral("cannot make a folder for the passes: %1")
                            .arg(m_passFolder->errorString()));
        if (m_twoPass) {
            passes << PrePass{false};
            weights << firstPassWeight;
        }
    }
    double total = 1;
    for (const double weight : std::as_const(weights))
        total += weight;
    double start = 0;
    for (qsizetype i = 0; i < passes.size(); ++i) {
        passes[i].start = start;
        passes[i].length = weights[i] / total;
        start += passes[i].length;
    }
    m_prePasses = passes;
    m_outputStart = start;
    m_outputLength = (1 - start) * (m_plan.sizeLimit > 0 ? limitedOutputShare : 1);
    m_prePass = -1;
    runNextPrePass();
}

void FfmpegJob::runNextPrePass()
{
    if (++m_prePass >= m_prePasses.size()) {
        m_prePass = -1;
        if (m_plan.sizeLimit > 0)
            m_plan = withVideoBitrate(m_plan, m_videoBitrate, m_twoPass ? 2 : 0, passLog);
        m_spanStart = m_outputStart;
        m_spanLength = m_outputLength;
        return runFfmpeg();
    }
    const PrePass &pass = m_prePasses[m_prePass];
    m_spanStart = pass.start;
    m_spanLength = pass.length;
    if (pass.measuresLoudness)
        return startRun(pass.arguments);
    // After the loudness: the first pass is the output's run, filters and all, into a file of
    // its own.
    const AdapterPlan first = asFirstPass(withVideoBitrate(m_plan, m_videoBitrate, 1, passLog));
    startRun(ffmpegArguments(
        first,
        m_passFolder->filePath(QStringLiteral("first.") + QFileInfo(m_plan.outputPath).suffix())));
}

// The run under way writes all there is (or nothing tells otherwise): its end counts.
void FfmpegJob::endDescribing()
{
    if (m_heldEnd && m_state == State::Running) {
        const auto [exitCode, status] = *m_heldEnd;
        m_heldEnd.reset();
        conclude(exitCode, status);
    }
}

bool FfmpegJob::preparePartial(QString *why)
{
    const QString handed = qEnvironmentVariable(PartialFileVariable);
    if (handed.isEmpty()) {
        m_partial = PartialFile::create(m_plan.outputPath, QCoreApplication::applicationPid(), why);
        return !m_partial.isNull();
    }
    // The program made it for this run: an empty file of the partial form of this output, so
    // that the finished file is renamed into place within one folder. Anything else (a file of
    // the user's, the output itself) is refused and left as it is.
    const QFileInfo info(handed);
    if (!info.isFile() || info.isSymLink() || info.size() != 0
        || !IsPartialPathFor(info.absoluteFilePath(), m_plan.outputPath)) {
        *why = QStringLiteral("%1 names %2, which is no empty partial file of this output")
                   .arg(QLatin1String(PartialFileVariable), handed);
        return false;
    }
    m_partial = PartialFile::adopt(info.absoluteFilePath());
    return true;
}

void FfmpegJob::runFfmpeg()
{
    startRun(ffmpegArguments(m_plan, m_partial.path()));
}

void FfmpegJob::startRun(const QStringList &arguments)
{
    m_state = State::Running;
    m_input = InputLength(); // each run describes its input again
    m_lines = LineSplitter();
    m_lastLines.clear();
    m_outputStreams = OutputStreams();
    m_writeFailed = false;
    m_repairsTriggered.clear();
    m_lastSeconds = 0;
    m_lastFrame = 0;
    m_lastFps = 0;
    writeOut(ffmpegRunLine(m_toolName, m_ffmpeg, arguments).toLocal8Bit());
    // Beside the run's command, not among the reasons a failure gives on stderr.
    if (const QString encoder = videoEncoderOf(m_plan); !encoder.isEmpty())
        writeOut(AdapterEncoderLine(m_toolName, encoder).toLocal8Bit());
    if (m_state != State::Running)
        return; // nobody reads any more: stopped
    // Both passes find their statistics in the pass folder.
    m_process.setWorkingDirectory(m_passFolder ? m_passFolder->path() : QString());
    m_process.start(m_ffmpeg, arguments);
}

void FfmpegJob::stop(int signalNumber)
{
    switch (m_state) {
    case State::Stopping:
    case State::Done:
        return;
    case State::Measuring:
        m_measure.stop();
        [[fallthrough]];
    case State::Idle:
    case State::Checking:
        return fail(QStringLiteral("stopped by %1").arg(signalName(signalNumber)),
                    128 + signalNumber);
    case State::Running:
        // FFmpeg may have ended already, its end waiting for the source's description.
        if (m_process.state() == QProcess::NotRunning)
            return fail(QStringLiteral("stopped by %1").arg(signalName(signalNumber)),
                        128 + signalNumber);
        break;
    }
    m_state = State::Stopping;
    m_stopSignal = signalNumber;
#ifdef Q_OS_UNIX
    // SIGINT is FFmpeg's "q": it stops reading and finishes the file it writes.
    // SIGCONT: a paused FFmpeg acts on it only once it runs again (the program ended while
    // it was paused, or paused it again before this request arrived).
    if (const qint64 pid = m_process.processId(); pid > 0) {
        ::kill(pid_t(pid), SIGINT);
        ::kill(pid_t(pid), SIGCONT);
    }
#else
    m_process.kill();
#endif
    m_killTimer.start();
}

void FfmpegJob::readOutput()
{
    for (QByteArray bytes = m_process.read(readBytes); !bytes.isEmpty();
         bytes = m_process.read(readBytes)) {
        for (const QByteArray &line : m_lines.feed(bytes))
            handleLine(line);
    }
}

void FfmpegJob::handleLine(const QByteArray &line)
{
    const bool described = m_input.described;
    readInputLength(m_input, line);
    readOutputStreams(m_outputStreams, line);
    m_writeFailed = m_writeFailed || isWriteError(line);
    // An intermediate that would keep one of several audio tracks is made again with them all.
    if (m_plan.intermediate && !described && m_input.described && m_input.audioStreams > 1
        && m_plan.streamOptions.isEmpty() && m_state == State::Running) {
        keepEveryAudioTrack(m_plan);
        m_restarting = true;
        m_process.kill(); // onFinished runs it again
    }

    const std::optional<FfmpegStats> stats = parseStatsLine(line);
    if (stats) {
        m_lastSeconds = stats->seconds;
        m_lastFrame = stats->frame;
        m_lastFps = stats->fps;
    } else if (!line.trimmed().isEmpty()) {
        for (qsizetype i = 0; i < m_plan.repairs.size(); ++i)
            if (line.contains(m_plan.repairs[i].trigger))
                m_repairsTriggered.insert(i);
        m_lastLines.append(line);
        if (m_lastLines.size() > keptLines)
            m_lastLines.removeFirst();
    }

    if (m_style == ProgressStyle::Ffmpeg && fitsDestination()) {
        const double duration = m_duration > 0 ? m_duration : m_input.container;
        writeOut(withTimeInSeconds(line, [this, duration](double seconds) {
            return spannedSeconds(seconds, duration, m_spanStart, m_spanLength);
        }));
    } else if (m_style == ProgressStyle::Ffmpeg)
        writeOut(withTimeInSeconds(line));
    else if (stats)
        // Never 100 before FFmpeg has finished and the file is in place.
        writeOut(mencoderProgressLine(stats->seconds, stats->frame,
                                      std::min(99, percentOf(stats->seconds, m_input.container)),
                                      stats->fps));
}

qsizetype FfmpegJob::nextRepair() const
{
    for (qsizetype i = 0; i < m_plan.repairs.size(); ++i)
        if (m_repairsTriggered.contains(i) && !m_repairsApplied.contains(i))
            return i;
    return -1;
}

void FfmpegJob::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_state != State::Running && m_state != State::Stopping)
        return;
    readOutput();
    if (const QByteArray rest = m_lines.finish(); !rest.isEmpty())
        handleLine(rest);
    m_killTimer.stop();
    if (m_state == State::Stopping)
        return fail(QStringLiteral("stopped by %1").arg(signalName(m_stopSignal)),
                    128 + m_stopSignal);
    if (m_prePass >= 0)
        return endPrePass(exitCode, status);
    if (m_restarting) {
        m_restarting = false;
        return runFfmpeg();
    }
    if (!m_describedFailure.isEmpty())
        return fail(m_describedFailure);
    if (m_describer.isRunning()) {
        m_heldEnd = std::pair{exitCode, status};
        return;
    }
    conclude(exitCode, status);
}

void FfmpegJob::endPrePass(int exitCode, QProcess::ExitStatus status)
{
    if (status != QProcess::NormalExit)
        return fail(QStringLiteral("ffmpeg crashed"));
    if (exitCode != 0 || m_writeFailed) {
        const QString cause = failureCause(m_lastLines, m_partial.path(), m_plan.outputPath);
        return fail(!cause.isEmpty() ? cause
                                     : QStringLiteral("ffmpeg failed with exit code %1 before the "
                                                      "output's own run")
                                           .arg(exitCode));
    }
    if (m_prePasses[m_prePass].measuresLoudness)
        takeLoudness();
    runNextPrePass();
}

// The measuring run's figures become the track's filter of the output's run.
void FfmpegJob::takeLoudness()
{
    qsizetype track = 0;
    for (qsizetype i = 0; i < m_prePass; ++i)
        track += m_prePasses[i].measuresLoudness ? 1 : 0;
    const std::optional<LoudnessMeasure> measure = parseLoudnessMeasure(m_lastLines);
    if (!measure) {
        warn(ChangedNote(QStringLiteral("loudness of audio track %1").arg(track + 1),
                         QStringLiteral("none: the track is silent, so it is kept as it is")));
        return;
    }
    const LoudnessApply apply = loudnessApply(*m_plan.loudness, *measure, outputSampleRate(track));
    m_plan.outputOptions << QStringLiteral("-filter:a:%1").arg(track) << apply.filter;
    if (!apply.linear)
        warn(ChangedNote(
            QStringLiteral("loudness of audio track %1").arg(track + 1),
            QStringLiteral("dynamic: one gain from %1 LUFS to %2 LUFS would lift its peak of %3 "
                           "dBTP over %4 dBTP, so loudnorm's dynamic mode evens it out")
                .arg(measure->integrated, 0, 'f', 1)
                .arg(*m_plan.loudness, 0, 'f', 1)
                .arg(measure->truePeak, 0, 'f', 1)
                .arg(LoudnessPeakTarget, 0, 'f', 1)));
}

// The rate the track would have had without the filter: the plan's, Opus's only one, the
// source's.
int FfmpegJob::outputSampleRate(qsizetype track) const
{
    const qsizetype at = m_plan.outputOptions.lastIndexOf(QStringLiteral("-ar"));
    if (at >= 0 && at + 1 < m_plan.outputOptions.size())
        if (const int rate = m_plan.outputOptions[at + 1].toInt(); rate > 0)
            return rate;
    const qsizetype codec = m_plan.outputOptions.lastIndexOf(QStringLiteral("-c:a"));
    if (codec >= 0 && codec + 1 < m_plan.outputOptions.size()
        && m_plan.outputOptions[codec + 1] == QLatin1String("libopus"))
        return 48000;
    if (m_source.description && track < m_plan.audioTracks.size())
        for (const SourceStream &s : m_source.description->streams)
            if (s.index == m_plan.audioTracks[track] && s.sampleRate > 0)
                return s.sampleRate;
    if (m_source.description)
        for (const SourceStream &s : m_source.description->ofType(QStringLiteral("audio")))
            if (s.sampleRate > 0)
                return s.sampleRate;
    return 48000;
}

// An output over its size limit is encoded again at a lower rate, one far under it (one pass
// missed its rate) at a higher one; true when that run is under way or the file has failed.
bool FfmpegJob::encodeAgainToFitLimit()
{
    const qint64 limit = m_plan.sizeLimit;
    const qint64 written = QFileInfo(m_partial.path()).size();
    const bool over = written > limit;
    if (limit <= 0 || (!over && !farUnderLimit(written, limit, m_twoPass)))
        return false;
    m_sizeTries << SizeTry{m_videoBitrate, written};
    // An output under the limit is kept, so that a try that ends over it still leaves one.
    const QString kept = m_passFolder ? m_passFolder->filePath(QStringLiteral("kept")) : QString();
    if (!over && !kept.isEmpty()) {
        QFile::remove(kept);
        if (!QFile::copy(m_partial.path(), kept))
            return false;
        m_keptBytes = written;
    }
    if (m_sizeTries.size() > maxSizeTries) {
        if (!over)
            return false;
        if (m_keptBytes > 0 && QFile::remove(m_partial.path())
            && QFile::copy(kept, m_partial.path()))
            return false;
        fail(QStringLiteral("the output came to %1 at %2 kbit/s, over the limit of %3")
                 .arg(bytesText(written))
                 .arg(m_videoBitrate / 1000)
                 .arg(bytesText(limit)));
        return true;
    }
    warn(QStringLiteral("the output came to %1 against the limit of %2: encoding it again at "
                        "another bitrate")
             .arg(bytesText(written), bytesText(limit)));
    m_videoBitrate = nextBitrate(m_sizeTries, limit, m_duration, m_audioBitsPerSecond, m_twoPass);
    m_plan = withVideoBitrate(m_plan, m_videoBitrate, m_twoPass ? 2 : 0, passLog);
    // The new run takes half of what is left of the progress (all of it on the last try).
    m_spanStart += m_spanLength;
    m_spanLength = (1 - m_spanStart) / (m_sizeTries.size() < maxSizeTries ? 2 : 1);
    runFfmpeg();
    return true;
}

void FfmpegJob::conclude(int exitCode, QProcess::ExitStatus status)
{
    if (fallBackToSoftware(exitCode, status))
        return;
    if (status != QProcess::NormalExit)
        return fail(QStringLiteral("ffmpeg crashed"));
    // A write error met only as the file was closed (a full disk) leaves FFmpeg's exit code at 0.
    if (exitCode != 0 || m_writeFailed) {
        if (const qsizetype repair = nextRepair(); repair >= 0) {
            warn(m_plan.repairs[repair].note);
            m_repairsApplied.insert(repair);
            m_plan = withRepair(m_plan, m_plan.repairs[repair]);
            return runFfmpeg();
        }
        const QString cause = failureCause(m_lastLines, m_partial.path(), m_plan.outputPath);
        if (!cause.isEmpty())
            return fail(cause);
        return fail(exitCode != 0 ? QStringLiteral("ffmpeg failed with exit code %1").arg(exitCode)
                                  : QStringLiteral("ffmpeg could not finish writing %1")
                                        .arg(QDir::toNativeSeparators(m_plan.outputPath)));
    }
    // An input whose data ends before its index says (a cut-off download) converts without an
    // error from FFmpeg; only the length written tells.
    const bool keepsVideo = !m_plan.audioOnly;
    const double expected = expectedLength(m_input, keepsVideo);
    if (endedShort(expected, m_lastSeconds)) {
        // A video's sound may simply end before its picture; only the audio track's own length,
        // which FFmpeg does not print for most containers, tells that from a cut-off file.
        if (keepsVideo || m_input.audio > 0 || m_source.soundSeconds <= 0
            || endedShort(m_source.soundSeconds, m_lastSeconds))
            return failShort(expected);
    }
    checkOutput();
}

// A card that fails on a file (a size or profile it cannot encode, a driver fault, no free
// session) costs that file its speed, not its output.
bool FfmpegJob::fallBackToSoftware(int exitCode, QProcess::ExitStatus status)
{
    if (!m_plan.hardware || (status == QProcess::NormalExit && exitCode == 0 && !m_writeFailed))
        return false;
    QString cause = failureCause(m_lastLines, m_partial.path(), m_plan.outputPath);
    if (cause.isEmpty())
        cause = status != QProcess::NormalExit
            ? QStringLiteral("ffmpeg crashed")
            : QStringLiteral("ffmpeg failed with exit code %1").arg(exitCode);
    const QString card = m_plan.hardware->encoder;
    m_plan.hardware.reset();
    warn(QStringLiteral("%1 failed (%2); converting again with %3")
             .arg(card, cause, videoEncoderOf(m_plan)));
    runFfmpeg();
    return true;
}

void FfmpegJob::failShort(double expected)
{
    fail(QStringLiteral("the input ended at %1 s of %2 s")
             .arg(secondsText(m_lastSeconds), secondsText(expected)));
}

// Checked against what FFmpeg said it wrote; a run that described no output (no such FFmpeg
// here) has nothing to be checked against, and without ffprobe FFmpeg's word stands.
void FfmpegJob::checkOutput()
{
    const QString ffprobe = locateFfprobe(m_ffmpeg);
    if (ffprobe.isEmpty() || (!m_outputStreams.video && !m_outputStreams.audio))
        return finishSuccessfully();
    m_state = State::Checking;
    m_outputCheck.start(ffprobe, m_partial.path(),
                        {m_outputStreams.video, m_outputStreams.audio, m_lastSeconds});
}

void FfmpegJob::onOutputChecked(const QString &failure)
{
    if (m_state != State::Checking) // stopped meanwhile
        return;
    if (!failure.isEmpty())
        return fail(QStringLiteral("the output %1 is incomplete: %2")
                        .arg(QDir::toNativeSeparators(m_plan.outputPath), failure));
    finishSuccessfully();
}

void FfmpegJob::finishSuccessfully()
{
    if (encodeAgainToFitLimit())
        return;
    QString why;
    switch (m_target.takeFrom(m_partial.path(), &why)) {
    case OutputTarget::Outcome::NameTaken:
        return fail(why, AdapterNameTaken);
    case OutputTarget::Outcome::Failed:
        return fail(QStringLiteral("cannot move the result to %1: %2")
                        .arg(QDir::toNativeSeparators(m_plan.outputPath), why));
    case OutputTarget::Outcome::Moved:
        break;
    }
    m_partial.commit();
    finishSideFiles();
    if (m_plan.measure && !videoEncoderOf(m_plan).isEmpty()) {
        m_state = State::Measuring;
        return m_measure.start(m_ffmpeg, m_plan.outputPath,
                               m_plan.sourcePath.isEmpty() ? m_plan.inputPath : m_plan.sourcePath);
    }
    m_state = State::Done; // the file is in place whatever happens to the last line
    if (m_style == ProgressStyle::MEncoder) {
        const double seconds = std::max(m_lastSeconds, m_input.container);
        writeLine(mencoderProgressLine(seconds, m_lastFrame, 100, m_lastFps));
    }
    emit finished(0);
}

// The output is made either way: a measure that fails is a warning, not the file's failure.
void FfmpegJob::onMeasured(const std::optional<MeasuredQuality> &quality, const QString &why)
{
    if (m_state != State::Measuring)
        return;
    m_state = State::Done;
    if (quality) {
        std::fprintf(stderr, "%s\n",
                     AdapterQualityLine(m_toolName, *quality).toLocal8Bit().constData());
        std::fflush(stderr);
    } else {
        warn(why);
    }
    emit finished(0);
}

void FfmpegJob::finishSideFiles()
{
    for (size_t i = 0; i < m_sidePartials.size(); ++i) {
        const QString &path = m_plan.sideFiles[qsizetype(i)].path;
        // Never over someone else's file; QFile::rename does not replace.
        if (QFile::rename(m_sidePartials[i].path(), path))
            m_sidePartials[i].commit();
        else
            warn(LeftOutNote(QStringLiteral("subtitles"),
                             QStringLiteral("%1 is taken").arg(QDir::toNativeSeparators(path))));
    }
    m_sidePartials.clear();
}

void FfmpegJob::onError(QProcess::ProcessError error)
{
    // Only a failed start goes without a finished signal; the other errors are reported there.
    if (error == QProcess::FailedToStart)
        fail(QStringLiteral("cannot start ffmpeg %1: %2")
                 .arg(m_process.program(), m_process.errorString()),
             AdapterNoFfmpeg);
}

bool FfmpegJob::writeLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void FfmpegJob::writeOut(const QByteArray &line)
{
    // Once stopping, nobody waits for progress (the reader may be what went away).
    if (m_state != State::Running && m_state != State::Checking)
        return;
    // The reader went away (SIGPIPE is ignored, so this is an error): nobody wants the result.
    if (!writeLine(line)) {
#ifdef Q_OS_UNIX
        stop(SIGPIPE);
#else
        stop(SIGTERM);
#endif
    }
}

void FfmpegJob::warn(const QString &message) const
{
    std::fprintf(stderr, "%s\n", AdapterWarningLine(m_toolName, message).toLocal8Bit().constData());
    std::fflush(stderr);
}

void FfmpegJob::fail(const QString &message, int exitCode)
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    m_killTimer.stop();
    m_process.kill(); // a run that a description or a side file failed
    m_partial.remove();
    m_sidePartials.clear();
    m_target.releaseClaim();
    // The very last line: the program reports it as the reason.
    std::fprintf(stderr, "%s: %s\n", qPrintable(m_toolName), message.toLocal8Bit().constData());
    std::fflush(stderr);
    // Queued, so that a failure found in start() reaches a caller that connects afterwards.
    QMetaObject::invokeMethod(
        this, [this, exitCode] { emit finished(exitCode); }, Qt::QueuedConnection);
}
