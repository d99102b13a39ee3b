/*
 * Unit tests for BatchEngine that drive real batches over a temporary program folder whose tools
 * are all links to one fake encoder, steered per test through the VELKARIN_FAKE_ARGS and
 * VELKARIN_FAKE_FAIL_ON environment variables. Each test builds a Fixture, fills its FileList
 * queue, sets a format and options, then starts the engine and waits on the finished signal. Along
 * the way it watches stageStarted, fileFinished and runnerFailed, and after the run it checks
 * output and work folders, logs, the queue and the BatchEndActions hooks. The engine holds a
 * reference to the fixture's queue, so rows added or given back during a run show up in the same
 * list the test inspects.
 */
#include "convert/batchengine.h"
#include "convert/jobplan.h"
#include "filelist/filelist.h"
#include "process/dosoutputs.h"
#include "settings/batchendactions.h"
#include "settings/batchsetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// One record per stageStarted emission, kept in emission order so tests can compare the sequence
// of files, stages and tools.
struct StageRun {
    QString input;
    int stage;
    QString tool;
    QString output;
    QString commandLine; // as --dry-run prints it
};

// A program folder whose data/ tools are the fake encoder, and an engine over it.
class Fixture {
public:
    // Every fixture gets its own temporary home, work folder and engine, so two fixtures in one
    // test run as two separate programs.
    Fixture()
    {
        QDir(home.path()).mkpath("data");
        // All three tool names point at the same fake encoder, so tests tell the stages apart only
        // by the file name of the program each command runs.
        for (const char *tool : {"conv", "coder", "coder2"})
            QFile::link(VELKARIN_FAKE_ENCODER, home.filePath(QString("data/") + tool));
        layout = Layout::posix(home.path(), home.filePath("work"));
        QDir().mkpath(layout.workFolder);
        // The engine's own copy of the settings comes back with a trailing separator (see
        // routeOfEachFormat), so tests comparing paths must use the matching form.
        settings.outputFolder = home.filePath("out/new/deeper"); // no separator at the end
        // The layout must be set before start(), because intermediates, logs and tools are all
        // looked up under it.
        engine.setLayout(layout);
        QObject::connect(&engine, &BatchEngine::stageStarted,
                         [this](const QueueRow &row, int stage, const EncoderCommand &command) {
                             // Recorded before any slot a test connects later, since Qt calls
                             // slots in connection order; runs therefore already holds the current
                             // stage when a test's own handler sees it.
                             runs.append({row.path, stage, QFileInfo(command.program).fileName(),
                                          command.outputPath, command.toText()});
                             // A failing QCOMPARE here only returns from the lambda, but the
                             // failure is still recorded against the running test; the duration
                             // must read zero whenever a stage starts.
                             QCOMPARE(engine.DurationSeconds(), 0);
                         });
    }

    // Starts a batch with the settings as the test left them.
    bool start()
    {
        // Settings are copied in at start time, so changes a test makes to f.settings after
        // start() do not reach the running batch.
        engine.setSettings(settings);
        return engine.Start();
    }

    // Runs the batch to its end; the finished() arguments.
    QList<QVariant> runToEnd()
    {
        // The spy exists before Start() so a finished emitted during Start() itself is still
        // caught.
        QSignalSpy finished(&engine, &BatchEngine::finished);
        if (!start())
            return {};
        // Both a refused start and a timeout yield an empty list, which is why every caller first
        // checks isEmpty().
        if (!finished.wait(20000))
            return {};
        // Argument 0 is the list of FailedFile; argument 1 is true in the tests that stop or
        // finish-then-stop and false in those that run to the end.
        return finished.takeFirst();
    }

    // Destroyed last among these members, so everything written under it (data, work, out, logs)
    // is removed only after the engine and end actions are gone.
    QTemporaryDir home;
    Layout layout;
    ConversionSettings settings;
    FileList queue;
    // Members are built in declaration order: queue must stay above engine, and engine above
    // objDOS and endActions, or they would be handed objects not yet constructed.
    BatchEngine engine{queue};
    DOSOutputs &objDOS = engine.objDOS();
    QList<StageRun> runs;
    QStringList openedFolders;
    int soundsPlayed = 0;
    AppOptions options;
    // The two hooks stand in for opening a folder and playing a sound, recording calls so tests
    // can count them.
    BatchEndActions endActions{engine, options,
                               [this](const QString &folder) { openedFolders << folder; },
                               [this] { ++soundsPlayed; }};
};

// The state letter of /proc/<pid>/stat: R running, S sleeping, T stopped, ...
QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file yields an empty array, which later startsWith and contains checks treat
    // as a failed match.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns a null QChar when the process's stat file cannot be opened, for example after the
// process has gone.
QChar processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name sits in parentheses and may itself contain ')' or spaces, so the state is
    // found after the last ')': in "123 (conv) T 1 ..." it is the character two past that
    // parenthesis.
    const qsizetype end = text.lastIndexOf(')');
    return end > 0 && end + 2 < text.size() ? QChar(text.at(end + 2)) : QChar();
}

} // namespace

// Each private slot is a test function; init() runs before every one of them and before each data
// row.
class tst_BatchEngine : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // qputenv settings persist for the whole process, so they are cleared here or one test's
        // directives would reach the next test's tools.
        qunsetenv("VELKARIN_FAKE_ARGS");
        qunsetenv("VELKARIN_FAKE_FAIL_ON");
    }
    void emptyQueueRefused();
    void routeOfEachFormat_data();
    void routeOfEachFormat();
    void fileAddedDuringBatchIsConverted();
    void failingStageOneSkipsStageTwo();
    void missingToolDoesNotLoop();
    void soundDecision_data();
    void soundDecision();
    void stopKeepsTheFileQueued();
    void stopRightAfterAFailedStart();
    void twoBatchesShareAnOutputFolder();
    void severalJobsAtOnce();
    void jobsOfTheSetUp_data();
    void jobsOfTheSetUp();
    void stopEndsEveryJob();
    void onePassRunsOneCommand();
    void finishThenStopLetsRunningFilesEnd_data();
    void finishThenStopLetsRunningFilesEnd();
    void pauseHoldsTheToolAndTheNextFile();
    void logOfAFailedStageTwo();
    void floodedLogKeepsHeadAndTail();
    void noLogFolderConvertsAllTheSame();
    void toolsAreToldWhatTheyRead_data();
    void toolsAreToldWhatTheyRead();
    void leftOutPartsAreNoted();
    void fileQueuedTwiceIsTwoRows();
};

// An empty queue must be refused up front: Start() returns false, nothing runs, finished is never
// emitted and no folder is opened.
void tst_BatchEngine::emptyQueueRefused()
{
    Fixture f;
    QSignalSpy finished(&f.engine, &BatchEngine::finished);
    QVERIFY(!f.start());
    QVERIFY(!f.engine.isRunning());
    QCOMPARE(finished.size(), 0);
    QVERIFY(f.openedFolders.isEmpty());
}

void tst_BatchEngine::routeOfEachFormat_data()
{
    // Plain indexes into FormatFromIndex; each row pairs a format with the tool each of its stages
    // must run, in stage order.
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("tools"); // per stage
    QTest::addColumn<QString>("extension");

    QTest::newRow("Rmvb") << 0 << QStringList{"conv", "coder"} << ".rmvb";
    QTest::newRow("Rm") << 1 << QStringList{"conv", "coder"} << ".rm";
    QTest::newRow("Mpg") << 2 << QStringList{"conv"} << ".mpg";
    QTest::newRow("Avi") << 3 << QStringList{"conv"} << ".avi";
    QTest::newRow("Mp4Hd") << 4 << QStringList{"conv"} << ".mp4";
    QTest::newRow("Mov") << 5 << QStringList{"conv", "coder"} << ".mov";
    QTest::newRow("Mp4Phone") << 6 << QStringList{"conv", "coder2"} << ".mp4";
    QTest::newRow("Phone3gp") << 7 << QStringList{"conv", "coder2"} << ".3gp";
    QTest::newRow("Mp3") << 8 << QStringList{"coder"} << ".mp3";
}

void tst_BatchEngine::routeOfEachFormat()
{
    QFETCH(int, format);
    QFETCH(QStringList, tools);
    QFETCH(QString, extension);

    Fixture f;
    f.settings.selectFormat(*FormatFromIndex(format));
    // Same base name, same clock: the second output gets a name of its own.
    f.engine.setClock([] { return QTime(9, 5, 30); });
    f.queue.AddPaths({"/in/a/party.flv", "/in/b/party.flv"});
    QSignalSpy removed(&f.queue, &FileList::rowsRemoved);

    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    QVERIFY(finished.at(0).value<QList<FailedFile>>().isEmpty());
    QCOMPARE(finished.at(1).toBool(), false);

    QList<StageRun> expected;
    // The expected order is every stage of the first file, then every stage of the second, since
    // the default single job handles one file at a time.
    for (const QString input : {"/in/a/party.flv", "/in/b/party.flv"})
        for (int stage = 1; stage <= tools.size(); ++stage)
            expected.append({input, stage, tools.at(stage - 1), {}, {}});
    QCOMPARE(f.runs.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(f.runs[i].input, expected[i].input);
        QCOMPARE(f.runs[i].stage, expected[i].stage);
        QCOMPARE(f.runs[i].tool, expected[i].tool);
    }
    // Each converted row leaves the queue exactly once, so the spy counts two removals for two
    // files.
    QCOMPARE(removed.size(), 2); // exactly once per file
    QCOMPARE(f.queue.Count(), 0);
    QCOMPARE(f.engine.DurationSeconds(), 0);

    const QString out = f.home.filePath("out/new/deeper/");
    // The engine keeps the folder with a separator added, while f.settings still holds it without
    // one.
    QCOMPARE(f.engine.settings().outputFolder, out); // the folder as the batch used it
    QVERIFY(QFile::exists(out + "party-9530" + extension));
    QVERIFY(QFile::exists(out + "party-9530-2" + extension));
    // The end actions open the output folder once for the whole batch, in the same separator-ended
    // form.
    QCOMPARE(f.openedFolders, QStringList{out});
    QCOMPARE(QDir(f.layout.workFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList()); // no intermediate left behind
}

void tst_BatchEngine::fileAddedDuringBatchIsConverted()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Mp3);
    f.queue.AddPath("/in/first.flv");
    // This two-argument handler drops stageStarted's other arguments; adding a path while the
    // first file converts must put it into the running batch.
    QObject::connect(&f.engine, &BatchEngine::stageStarted, [&f](const QueueRow &row) {
        if (row.path == "/in/first.flv")
            f.queue.AddPath("/in/dropped.flv");
    });
    QVERIFY(!f.runToEnd().isEmpty());
    // Mp3 is one stage, so two runs means the dropped file was converted, and openedFolders shows
    // the batch still ended only once.
    QCOMPARE(f.runs.size(), 2);
    QCOMPARE(f.runs[1].input, "/in/dropped.flv");
    QCOMPARE(f.openedFolders.size(), 1);
}

void tst_BatchEngine::failingStageOneSkipsStageTwo()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Rmvb);
    // A leftover intermediate from an earlier file is planted first; the check below shows the
    // failed batch leaves none behind.
    QFile stale(f.layout.intermediatePath());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("an earlier file's intermediate");
    stale.close();
    // The directives make every tool run print a progress line, print an error line and exit with
    // code 1, so both queued files fail in stage one.
    qputenv("VELKARIN_FAKE_ARGS",
            "--print\nPos: 1.0s 25f ( 5%)\\r\n--print\n"
            "error: the input is broken\\n\n--exit\n1");
    f.queue.AddPaths({"/in/broken.flv", "/in/also.flv"});

    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    const auto failures = finished.at(0).value<QList<FailedFile>>();
    QCOMPARE(failures.size(), 2);
    QCOMPARE(failures[0].path, "/in/broken.flv");
    // The tool's last line names the cause; the lines before it follow.
    QCOMPARE(failures[0].reason, "error: the input is broken");
    QCOMPARE(failures[0].details, "Pos: 1.0s 25f ( 5%)");
    QVERIFY(
        FailureReport(failures).contains("/in/broken.flv (log: " + failures[0].logPath
                                         + ")\nerror: the input is broken\nPos: 1.0s 25f ( 5%)"));
    // No run may reach stage 2 once stage 1 failed.
    for (const StageRun &run : f.runs)
        QCOMPARE(run.stage, 1);
    QVERIFY(!QFile::exists(f.layout.intermediatePath()));
    QCOMPARE(f.queue.Paths(), QStringList({"/in/broken.flv", "/in/also.flv"})); // back in the queue
    // Hidden entries are listed too, so a claimed name left behind for a failed file would make
    // this check fail.
    QCOMPARE(QDir(f.settings.outputFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_BatchEngine::missingToolDoesNotLoop()
{
    Fixture f;
    // Without data/conv the Mpg route cannot start its only tool.
    QFile::remove(f.home.filePath("data/conv"));
    f.settings.selectFormat(OutputFormat::Mpg);
    f.queue.AddPaths({"/in/a.flv", "/in/b.flv"});
    QSignalSpy runnerFailed(&f.engine, &BatchEngine::runnerFailed);

    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    // Two runs for two files shows each file was tried once and the engine moved on rather than
    // retrying the same file.
    QCOMPARE(f.runs.size(), 2);
    QCOMPARE(runnerFailed.size(), 2);
    QCOMPARE(runnerFailed.first().first().toString(), "File or command not found");
    const auto failures = finished.at(0).value<QList<FailedFile>>();
    QCOMPARE(failures.size(), 2);
    QCOMPARE(failures[1].reason, "File or command not found");
    // Both files are given back to the queue after the runner failures.
    QCOMPARE(f.queue.Count(), 2);
}

void tst_BatchEngine::soundDecision_data()
{
    QTest::addColumn<int>("soundPrompt");
    QTest::addColumn<int>("played");
    // SoundPrompt 0 plays once at the batch's end; 1 and an unset -1 stay silent.
    QTest::newRow("ON") << 0 << 1;
    QTest::newRow("OFF") << 1 << 0;
    QTest::newRow("no selection") << -1 << 0;
}

void tst_BatchEngine::soundDecision()
{
    QFETCH(int, soundPrompt);
    QFETCH(int, played);
    Fixture f;
    f.options.SoundPrompt = qint16(soundPrompt);
    f.settings.selectFormat(OutputFormat::Mp3);
    f.queue.AddPath("/in/a.flv");
    QVERIFY(!f.runToEnd().isEmpty());
    QCOMPARE(f.soundsPlayed, played);
}

void tst_BatchEngine::stopKeepsTheFileQueued()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Mp4Hd);
    // The tool never ends by itself, so only Stop() can end this batch.
    qputenv("VELKARIN_FAKE_ARGS", "--hang");
    f.queue.AddPaths({"/in/a.flv", "/in/b.flv"});
    QSignalSpy finished(&f.engine, &BatchEngine::finished);
    QVERIFY(f.start());
    // Stop() is sent only once the tool process is actually running, to test stopping a live tool.
    QTRY_VERIFY(f.objDOS.isRunning());
    f.engine.Stop();
    QVERIFY(finished.wait(10000));
    // The stop is reported through finished's second argument, and neither the stopped file nor
    // the untouched one leaves the queue.
    QCOMPARE(finished.first().at(1).toBool(), true);
    QCOMPARE(f.queue.Paths(), QStringList({"/in/a.flv", "/in/b.flv"}));
    QVERIFY(f.openedFolders.isEmpty());
    QCOMPARE(f.soundsPlayed, 0);
    QVERIFY(!f.engine.isRunning());
    // The name claimed for the stopped file is given back.
    QCOMPARE(QDir(f.settings.outputFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_BatchEngine::twoBatchesShareAnOutputFolder()
{
    // Two programs, each with its own work folder, same-named inputs, one output folder, the
    // same second: every file gets a name of its own and none is written twice.
    Fixture first;
    Fixture second;
    // Both engines write into one folder while each keeps its own work folder.
    second.settings.outputFolder = first.settings.outputFolder;
    for (Fixture *f : {&first, &second}) {
        f->settings.selectFormat(OutputFormat::Rmvb);
        f->engine.setClock([] { return QTime(9, 5, 30); });
        f->queue.AddPaths({"/in/a/party.flv", "/in/b/party.flv", "/in/c/party.flv"});
    }
    const QString out = first.settings.outputFolder + "/";
    // A stranger's file under the first name is left alone.
    QDir().mkpath(out);
    // The first name the clock would give is already taken by a foreign file before either batch
    // starts.
    QFile stranger(out + "party-9530.rmvb");
    QVERIFY(stranger.open(QIODevice::WriteOnly));
    stranger.write("someone else's");
    stranger.close();

    QSignalSpy firstDone(&first.engine, &BatchEngine::finished);
    QSignalSpy secondDone(&second.engine, &BatchEngine::finished);
    QVERIFY(first.start());
    QVERIFY(second.start());
    QVERIFY(firstDone.wait(20000));
    // The second batch may finish before the first; wait() only catches later emissions, so the
    // spy is checked first.
    QVERIFY(!secondDone.isEmpty() || secondDone.wait(20000));

    QStringList names = QDir(out).entryList(QDir::Files);
    // Seven entries: the stranger's file plus the six stage-two outputs of the two batches.
    QCOMPARE(names.size(), 7);
    QVERIFY(stranger.open(QIODevice::ReadOnly));
    QCOMPARE(stranger.readAll(), "someone else's");
    QSet<QString> written;
    for (const StageRun &run : first.runs + second.runs)
        if (run.stage == 2)
            written << run.output;
    QCOMPARE(written.size(), 6);
    // No stage-two command may target the stranger's name, so its content stays as written.
    QVERIFY(!written.contains(out + "party-9530.rmvb"));
}

// The failed start has already queued the next file when the stop comes: the batch ends once.
void tst_BatchEngine::stopRightAfterAFailedStart()
{
    Fixture f;
    // With conv gone, the Avi run fails at start and the engine has already moved to the next file
    // when Stop() arrives.
    QFile::remove(f.home.filePath("data/conv"));
    f.settings.selectFormat(OutputFormat::Avi);
    f.queue.AddPaths({"/in/a.flv", "/in/b.flv"});
    QSignalSpy finished(&f.engine, &BatchEngine::finished);
    QVERIFY(f.start());
    f.engine.Stop();
    QVERIFY(finished.wait(5000));
    // The extra wait gives a second finished the chance to arrive; the count below must still be
    // one.
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(1).toBool(), true);
    QCOMPARE(f.runs.size(), 1);
    QVERIFY(!f.engine.isRunning());
    // Only a.flv was started; it comes back after b.flv, which was never run.
    QCOMPARE(f.queue.Paths(), QStringList({"/in/b.flv", "/in/a.flv"}));
}

void tst_BatchEngine::severalJobsAtOnce()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Rmvb); // two stages: each job needs its intermediate
    // At most three files run at once; each job keeps its own intermediate.
    f.engine.setJobCount(3);
    f.engine.setClock([] { return QTime(9, 5, 30); });
    // Each tool run prints the thread variable it was given and then sleeps, so that three jobs
    // overlap.
    qputenv("VELKARIN_FAKE_ARGS", "--print-env\nVELKARIN_FFMPEG_THREADS\n--sleep\n100");
    // Any run whose arguments contain "broken" fails; here that is the fourth input.
    qputenv("VELKARIN_FAKE_FAIL_ON", "broken");
    QStringList inputs;
    for (int i = 1; i <= 7; ++i)
        inputs << QString("/in/%1/party.flv").arg(i == 4 ? QString("broken") : QString::number(i));
    f.queue.AddPaths(inputs);

    int running = 0;
    int mostAtOnce = 0;
    QStringList started;
    QSet<QString> intermediates;
    connect(&f.engine, &BatchEngine::stageStarted, this,
            [&](const QueueRow &row, int stage, const EncoderCommand &command) {
                if (stage == 1) {
                    started << row.path;
                    // running goes up at each file's first stage and down at fileFinished, so
                    // mostAtOnce is the highest number of files in flight.
                    mostAtOnce = qMax(mostAtOnce, ++running);
                    intermediates << command.outputPath;
                }
            });
    connect(&f.engine, &BatchEngine::fileFinished, this, [&] { --running; });

    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    QCOMPARE(mostAtOnce, 3);
    QCOMPARE(started, inputs); // taken in queue order, each once
    // Seven files but only three intermediate paths: the jobs reuse their intermediates from file
    // to file.
    QCOMPARE(intermediates.size(), 3);
    QSet<QString> outputs;
    for (const StageRun &run : std::as_const(f.runs))
        if (run.stage == 2)
            outputs << run.output;
    // Six outputs because the broken file never reaches stage 2; a fixed clock and one base name
    // still give six distinct paths.
    QCOMPARE(outputs.size(), 6);
    for (const QString &output : outputs)
        QVERIFY2(QFile::exists(output), qPrintable(output));
    const auto failures = finished.at(0).value<QList<FailedFile>>();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0].path, "/in/broken/party.flv");
    QCOMPARE(failures[0].reason, "error: cannot read /in/broken/party.flv");
    // Three jobs share the processors among their FFmpeg runs.
    QCOMPARE(failures[0].details,
             QString("VELKARIN_FFMPEG_THREADS=%1").arg(FfmpegThreadsPerJob(3)));
    QCOMPARE(f.queue.Paths(), QStringList{"/in/broken/party.flv"}); // back in the queue
    QCOMPARE(f.openedFolders.size(), 1);
    QCOMPARE(f.soundsPlayed, 1);
}

// The window and --batch start alike: a profile batch shares the processors out over its files,
// unless the number of jobs was asked for now; the nine keep batch.ini's number.
void tst_BatchEngine::jobsOfTheSetUp_data()
{
    QTest::addColumn<bool>("profile");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("jobs");
    // The expected count for a profile depends on this machine's core count, so it is computed the
    // same way the test's row expects.
    const int cores = QThread::idealThreadCount();
    QTest::newRow("one of the nine") << false << false << 4 << 3;
    QTest::newRow("a profile") << true << false << 4 << ProfileJobCount(cores, 4);
    // A profile batch of one file runs one job, whatever the core count.
    QTest::newRow("a profile, one file") << true << false << 1 << 1;
    // When the job count was chosen for this start, the profile keeps the set number 3 instead of
    // sharing out the processors.
    QTest::newRow("a profile, jobs asked for") << true << true << 4 << 3;
}

void tst_BatchEngine::jobsOfTheSetUp()
{
    QFETCH(bool, profile);
    QFETCH(bool, chosen);
    QFETCH(int, files);
    QFETCH(int, jobs);
    Fixture f;
    // The last field is the chosen flag from the data row.
    BatchSetup setup{f.layout, f.settings, {}, {}, chosen};
    setup.options.jobs = 3;
    if (profile) {
        Profile mp4;
        mp4.id = "mp4";
        mp4.container = "mp4";
        setup.settings.selectProfile(mp4);
    }
    for (int i = 0; i < files; ++i)
        f.queue.AddPath(QString("/in/clip%1.flv").arg(i));
    // The number of files is passed in explicitly, and the job count is decided from it together
    // with the profile and chosen flag.
    setup.applyTo(f.engine, files);
    QCOMPARE(f.engine.jobCount(), jobs);
}

void tst_BatchEngine::stopEndsEveryJob()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Mpg);
    f.engine.setJobCount(3);
    qputenv("VELKARIN_FAKE_ARGS", "--hang");
    const QStringList inputs{"/in/a.flv", "/in/b.flv", "/in/c.flv", "/in/d.flv", "/in/e.flv"};
    f.queue.AddPaths(inputs);
    QSignalSpy started(&f.engine, &BatchEngine::stageStarted);
    QSignalSpy finished(&f.engine, &BatchEngine::finished);
    QVERIFY(f.start());
    // All three jobs have started a hanging tool before Stop() is sent.
    QTRY_COMPARE(started.size(), 3);
    f.engine.Stop();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(1).toBool(), true);
    // All five files stay queued in their original order, the three stopped ones and the two that
    // never started.
    QCOMPARE(f.queue.Paths(), inputs); // the stopped files stay, in their order
    QCOMPARE(started.size(), 3);
    QVERIFY(f.openedFolders.isEmpty());
    QCOMPARE(f.soundsPlayed, 0);
}

void tst_BatchEngine::onePassRunsOneCommand()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Phone3gp);
    // With one pass the Phone3gp route, normally conv then coder2, runs only coder2 straight on
    // the source.
    f.engine.setOnePass(true);
    f.queue.AddPath("/in/clip.flv");
    QList<EncoderCommand> commands;
    connect(&f.engine, &BatchEngine::stageStarted, this,
            [&](const QueueRow &, int, const EncoderCommand &command) { commands << command; });
    QVERIFY(!f.runToEnd().isEmpty());
    QCOMPARE(commands.size(), 1);
    QCOMPARE(f.runs[0].tool, "coder2");
    // The single command reads the original input, shown by its first two arguments.
    QCOMPARE(commands[0].arguments.mid(0, 2), QStringList({"-i", "/in/clip.flv"}));
    QVERIFY(QFile::exists(commands[0].outputPath));
}

void tst_BatchEngine::finishThenStopLetsRunningFilesEnd_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one job") << 1;
    QTest::newRow("two jobs") << 2;
}

void tst_BatchEngine::finishThenStopLetsRunningFilesEnd()
{
    QFETCH(int, jobs);
    Fixture f;
    // Two stages per file, each lasting at least the sleep, so the running files are still
    // mid-conversion when finishThenStop() is called.
    f.settings.selectFormat(OutputFormat::Rmvb); // two stages: the second still runs
    f.engine.setJobCount(jobs);
    qputenv("VELKARIN_FAKE_ARGS", "--sleep\n300");
    const QStringList inputs{"/in/a.flv", "/in/b.flv", "/in/c.flv", "/in/d.flv"};
    f.queue.AddPaths(inputs);
    QSignalSpy started(&f.engine, &BatchEngine::stageStarted);
    QSignalSpy done(&f.engine, &BatchEngine::fileFinished);
    QSignalSpy finished(&f.engine, &BatchEngine::finished);
    QVERIFY(f.start());
    QTRY_COMPARE(started.size(), jobs);
    // No new file starts after this call, but files already running go on through both stages.
    f.engine.finishThenStop();
    QVERIFY(finished.wait(20000));

    QCOMPARE(finished.first().at(1).toBool(), true);
    QCOMPARE(done.size(), jobs);
    for (const QList<QVariant> &file : std::as_const(done))
        QVERIFY(file.at(1).toBool()); // converted, both stages
    // Each running file started both of its stages and nothing else started: with two jobs, four
    // stageStarted emissions.
    QCOMPARE(started.size(), 2 * jobs);
    QCOMPARE(f.queue.Paths(), inputs.mid(jobs));
    QVERIFY(f.openedFolders.isEmpty());
    // Exactly one output per file that was allowed to finish.
    QCOMPARE(QDir(f.settings.outputFolder).entryList(QDir::Files | QDir::Hidden).size(), jobs);
}

void tst_BatchEngine::pauseHoldsTheToolAndTheNextFile()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Mpg);
    qputenv("VELKARIN_FAKE_ARGS", "--sleep\n400");
    f.queue.AddPaths({"/in/a.flv", "/in/b.flv"});
    QSignalSpy started(&f.engine, &BatchEngine::stageStarted);
    QSignalSpy finished(&f.engine, &BatchEngine::finished);
    QVERIFY(f.start());
    QTRY_VERIFY(started.size() == 1 && f.objDOS.isRunning());

    // What the run made is reported, so that a program that dies can be cleaned up after.
    const RunLeftovers made = f.engine.leftovers();
    QCOMPARE(made.claims.size(), 1);
    QCOMPARE(made.partials.size(), 1);
    QVERIFY(QFile::exists(made.claims[0]));
    QVERIFY(QFile::exists(made.partials[0]));

    const qint64 tool = f.objDOS.lastProcessId();
    f.engine.pause();
    // 'T' in /proc/<pid>/stat marks a stopped process, so pause() must have halted the tool
    // itself.
    QTRY_COMPARE(processState(tool), QChar('T'));
    // Stopped for longer than the tool's whole run: it cannot end, and nothing else starts.
    QTest::qWait(800);
    QCOMPARE(processState(tool), QChar('T'));
    QCOMPARE(started.size(), 1);
    QVERIFY(finished.isEmpty());

    f.engine.resume();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(started.size(), 2);
    QCOMPARE(f.queue.Count(), 0);
    // After a clean finish nothing made during the run is left to report.
    QCOMPARE(f.engine.leftovers(), RunLeftovers());
}

// Stage one converts, stage two fails: the log holds both command lines and both tools' words,
// and the report names it.
void tst_BatchEngine::logOfAFailedStageTwo()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Rmvb);
    // Every tool run prints a line with a non-ASCII character, which the log must keep in UTF-8.
    qputenv("VELKARIN_FAKE_ARGS", "--print\nstage words \u4e2d\\n");
    // Only the run whose arguments contain ".rmvb", the stage-two output, fails.
    qputenv("VELKARIN_FAKE_FAIL_ON", ".rmvb");
    f.queue.AddPaths({"/in/clip one.flv"});

    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    const auto failures = finished.at(0).value<QList<FailedFile>>();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(f.runs.size(), 2);
    const QString logPath = failures[0].logPath;
    QCOMPARE(QFileInfo(logPath).absolutePath(), f.home.filePath("logs"));
    // The log's name starts with the input's file name, spaces included, followed by an
    // underscore.
    QVERIFY2(QFileInfo(logPath).fileName().startsWith("clip one.flv_"), qPrintable(logPath));
    const QString log = QString::fromUtf8(readAll(logPath));
    const QString stageOne = "== stage 1 ==\n" + f.runs[0].commandLine + "\nstage words \u4e2d";
    const QString stageTwo = "== stage 2 ==\n" + f.runs[1].commandLine + "\nstage words \u4e2d";
    QVERIFY2(log.startsWith(stageOne), qPrintable(log));
    // Stage two's section must come after stage one's exit-code line, so the log keeps the stages
    // in order.
    QVERIFY2(log.indexOf(stageTwo) > log.indexOf("== the tool ended with exit code 0 =="),
             qPrintable(log));
    QVERIFY2(log.contains("error: cannot read"), qPrintable(log));
    QVERIFY2(log.endsWith("== the tool ended with exit code 1 ==\n"), qPrintable(log));
    QVERIFY(FailureReport(failures).contains("/in/clip one.flv (log: " + logPath + ")\n"));

    // A second run of the same file in the same second gets a log of its own.
    f.queue.RemoveSelected(0);
    f.queue.AddPaths({"/in/clip one.flv"});
    const QList<QVariant> again = f.runToEnd();
    QVERIFY(!again.isEmpty());
    const QString second = again.at(0).value<QList<FailedFile>>().at(0).logPath;
    QVERIFY(second != logPath);
    QVERIFY(QFile::exists(logPath) && QFile::exists(second));
}

// A tool that prints without end: its log keeps the first and the last part of it and says how
// much is missing between them.
void tst_BatchEngine::floodedLogKeepsHeadAndTail()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Mpg);
    // Worked numbers: 8 MiB at 64 bytes a line is 131072 lines, numbered 0000000 to 0131071.
    constexpr qint64 flood = 8 * 1024 * 1024; // 131072 lines of 64 bytes
    qputenv("VELKARIN_FAKE_ARGS", "--flood\n" + QByteArray::number(flood) + "\n--exit\n1");
    f.queue.AddPaths({"/in/loud.flv"});

    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    const QString logPath = finished.at(0).value<QList<FailedFile>>().at(0).logPath;
    const QByteArray log = readAll(logPath);
    // The 4096 bytes of slack allow for the headers, the command line, the left-out note and the
    // exit-code line around the kept head and tail.
    QVERIFY2(log.size() <= FileLog::DefaultHeadBytes + FileLog::DefaultTailBytes + 4096,
             QByteArray::number(log.size()));
    QVERIFY(
        log.startsWith("== stage 1 ==\n" + f.runs[0].commandLine.toUtf8() + "\nflood 0000000 "));
    const qsizetype note = log.indexOf(" bytes of output left out ...]\n");
    QVERIFY(note > FileLog::DefaultHeadBytes);
    // The count is read from the "[... N bytes of output left out ...]" note: five characters
    // after "[... " up to the next space.
    const qint64 leftOut
        = log.mid(log.lastIndexOf("[... ", note) + 5).split(' ').first().toLongLong();
    // Only the middle is dropped, so with head H and tail T the count is 8388608 - H - T.
    QCOMPARE(leftOut, flood - FileLog::DefaultHeadBytes - FileLog::DefaultTailBytes);
    QVERIFY(log.endsWith("flood 0131071 abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVW\n"
                         "\n== the tool ended with exit code 1 ==\n"));
}

// A log folder that cannot be made (a file in its place) loses no file and names no log.
void tst_BatchEngine::noLogFolderConvertsAllTheSame()
{
    Fixture f;
    // A plain file named logs stands where the log folder would be made.
    QFile blocker(f.home.filePath("logs"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.settings.selectFormat(OutputFormat::Mpg);
    qputenv("VELKARIN_FAKE_FAIL_ON", "broken");
    f.queue.AddPaths({"/in/good.flv", "/in/broken.flv"});

    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    const auto failures = finished.at(0).value<QList<FailedFile>>();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0].logPath, QString());
    QVERIFY(!FailureReport(failures).contains("(log: "));
    // The good file still converts even though no log folder could be made.
    QCOMPARE(QDir(f.settings.outputFolder).entryList(QDir::Files).size(), 1);
    QVERIFY(QFileInfo(f.home.filePath("logs")).isFile());
}

// Stage one of a two-stage format writes an intermediate that must keep every audio track; stage
// two reads the source for what the intermediate cannot hold. One pass reads the source itself.
void tst_BatchEngine::toolsAreToldWhatTheyRead_data()
{
    QTest::addColumn<bool>("onePass");
    // Names which stage fails, so its printed environment ends up in the failure's details.
    QTest::addColumn<QString>("failOn"); // an argument of the stage to look at
    QTest::addColumn<QString>("environment");

    // Stage one's arguments include the intermediate "tmp.mp4", and only that stage is marked as
    // writing an intermediate.
    QTest::newRow("stage one") << false << "tmp.mp4"
                               << "VELKARIN_INTERMEDIATE=1\nVELKARIN_SOURCE=";
    // Stage two is given the source path so it can read what the intermediate lacks.
    QTest::newRow("stage two") << false << ".mov"
                               << "VELKARIN_INTERMEDIATE=\nVELKARIN_SOURCE=/in/clip.flv";
    QTest::newRow("one pass") << true << ".mov"
                              << "VELKARIN_INTERMEDIATE=\nVELKARIN_SOURCE=";
}

void tst_BatchEngine::toolsAreToldWhatTheyRead()
{
    QFETCH(bool, onePass);
    QFETCH(QString, failOn);
    QFETCH(QString, environment);

    Fixture f;
    f.settings.selectFormat(OutputFormat::Mov);
    f.engine.setOnePass(onePass);
    qputenv("VELKARIN_FAKE_ARGS",
            "--print-env\nVELKARIN_INTERMEDIATE\n--print-env\nVELKARIN_SOURCE");
    qputenv("VELKARIN_FAKE_FAIL_ON", failOn.toLocal8Bit());
    f.queue.AddPath("/in/clip.flv");
    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    const auto failures = finished.at(0).value<QList<FailedFile>>();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0].details, environment);
}

// An adapter that had to leave part of the source out (picture subtitles) says so; the converted
// file's line in the report carries it.
void tst_BatchEngine::leftOutPartsAreNoted()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Avi);
    const QString note = "picture subtitles (dvd_subtitle) left out: the container holds none";
    // Every conv run prints the warning, so both files get a note, and the note text is what
    // follows "conv: warning: ".
    qputenv("VELKARIN_FAKE_ARGS", ("--print\nconv: warning: " + note + "\\n").toUtf8());
    f.queue.AddPaths({"/in/dvd.vob", "/in/other.flv"});
    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    // A noted file still counts as converted and is not listed among the failures.
    QVERIFY(finished.at(0).value<QList<FailedFile>>().isEmpty());
    QCOMPARE(f.engine.notes().size(), 2);
    QCOMPARE(f.engine.notes()[0].path, "/in/dvd.vob");
    QCOMPARE(f.engine.notes()[0].text, note);
    QVERIFY(NotesReport(f.engine.notes()).contains("/in/dvd.vob\n" + note));
}

// The same file queued twice is two rows, converted side by side into outputs of their own; a
// failing one comes back as two rows, each with its own log. Every signal names its row.
void tst_BatchEngine::fileQueuedTwiceIsTwoRows()
{
    Fixture f;
    f.settings.selectFormat(OutputFormat::Rmvb);
    f.engine.setJobCount(2);
    f.engine.setClock([] { return QTime(9, 5, 30); });
    qputenv("VELKARIN_FAKE_FAIL_ON", "broken");
    // Each line of AddPaths becomes its own row, duplicates included, with a distinct id.
    f.queue.AddPaths({"/in/a.flv", "/in/a.flv", "/in/broken.flv", "/in/broken.flv"});
    QList<quint64> ids;
    for (int row = 0; row < f.queue.Count(); ++row)
        ids << f.queue.RowAt(row).id;
    QCOMPARE(QSet<quint64>(ids.begin(), ids.end()).size(), 4);
    QMap<quint64, QString> outputs; // each row's stage-two output
    QList<quint64> finishedRows;
    QObject::connect(&f.engine, &BatchEngine::stageStarted,
                     [&](const QueueRow &row, int stage, const EncoderCommand &command) {
                         if (stage == 2)
                             outputs.insert(row.id, command.outputPath);
                     });
    QObject::connect(&f.engine, &BatchEngine::fileFinished,
                     [&](const QueueRow &row, bool converted, const FailedFile &failure) {
                         finishedRows << row.id;
                         QCOMPARE(converted, row.path == "/in/a.flv");
                         // The row passed with fileFinished carries the same log path as its
                         // failure.
                         QCOMPARE(row.logPath, failure.logPath);
                     });

    const QList<QVariant> finished = f.runToEnd();
    QVERIFY(!finished.isEmpty());
    std::sort(finishedRows.begin(), finishedRows.end());
    // Every row finishes exactly once; sorting makes the comparison independent of which job ended
    // first.
    QCOMPARE(finishedRows, ids);
    // QMap keys come back sorted, so this also needs the two a.flv ids to come first and in
    // ascending order.
    QCOMPARE(outputs.keys(), ids.mid(0, 2));
    QVERIFY(outputs.value(ids[0]) != outputs.value(ids[1]));
    for (const QString &output : outputs)
        QVERIFY2(QFile::exists(output), qPrintable(output));
    QCOMPARE(finished.at(0).value<QList<FailedFile>>().size(), 2);
    QCOMPARE(f.queue.Count(), 2);
    QSet<QString> logs;
    for (int row = 0; row < 2; ++row) {
        const QueueRow back = f.queue.RowAt(row);
        QCOMPARE(back.path, "/in/broken.flv");
        // The failed rows come back with their original ids rather than being added as new rows.
        QVERIFY(ids.mid(2).contains(back.id)); // the same rows, not new ones
        QVERIFY(!back.failure.isEmpty());
        QVERIFY2(QFile::exists(back.logPath), qPrintable(back.logPath));
        // The model exposes each row's log path through LogRole as well.
        QCOMPARE(f.queue.data(f.queue.index(row, 0), FileList::LogRole).toString(), back.logPath);
        logs << back.logPath;
    }
    QCOMPARE(logs.size(), 2);
}

// Runs with a QCoreApplication and no GUI; the moc include is needed because the Q_OBJECT test
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_BatchEngine)
#include "tst_batchengine.moc"
