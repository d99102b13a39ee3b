/*
 * End-to-end checks of the built program's batch and dry-run modes. Each case starts the program
 * as a child process on clips made with FFmpeg's lavfi sources, then checks its exit status, its
 * stderr text, its JSON progress lines on stdout, the files it wrote and what ffprobe reports of
 * them. initTestCase skips the whole case unless the stage-one adapter exists under the build
 * tree, then makes the shared two-second clip that most cases convert. The velkarin and dryRun
 * helpers point the child's work folder into the one temporary folder and differ only in the mode
 * flag and the time they wait; probe reads container and stream facts back. engineThatCannotStart
 * instead drives a BatchCommand inside this process and captures the process's own stderr.
 */
#include "../footage.h"
#include "app/batchcli.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// velkarin --batch over the real adapters and FFmpeg, on clips generated here.
class tst_BatchCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachFormat_data();
    void eachFormat();
    void corruptFileAmongGoodOnes();
    void twoBatchesIntoOneFolder();
    void sourceNamesTwiceIntoOneFolder();
    void unwritableOutputFolderStartsNothing_data();
    void unwritableOutputFolderStartsNothing();
    void twoJobsAtOnce();
    void engineThatCannotStart();
    void jsonProgress();
    void fileQueuedTwiceIsReportedTwice();
    void controlCharactersInNamesAreEscaped();
    void nameThatIsNotTextIsRefused_data();
    void nameThatIsNotTextIsRefused();
    void folderOfTodaysMedia();
    void folderWithNothingToConvert();
    void dryRunTakesTheBatchsFiles_data();
    void dryRunTakesTheBatchsFiles();
    void dryRunShowsTheFfmpegCommandsOfARun_data();
    void dryRunShowsTheFfmpegCommandsOfARun();

private:
    // What one child run leaves behind: its exit code, its stderr decoded from the local 8-bit
    // encoding for text searches, and its stdout as raw bytes, where JSON lines or planned
    // commands are parsed.
    struct Run {
        int exitCode;
        QString err;
        QByteArray out;
    };
    // Runs the program with --home set to the build tree and --batch, followed by the given
    // arguments.
    Run velkarin(const QStringList &arguments);
    // Same as velkarin but with --dry-run, and a shorter wait, as a dry run only plans.
    Run dryRun(const QStringList &arguments);
    // Returns ffprobe's JSON as an object with "format" and "streams" keys.
    QJsonObject probe(const QString &path);

    // Holds the clips, every output folder and the children's work folder for the whole test
    // object, so the rows and cases below share it.
    QTemporaryDir m_dir;
    // The clip most cases convert; its name contains a space, which later checks expect to see
    // kept in output names such as "my clip-…" and "my clip (2).mp4".
    QString m_clip;
};

void tst_BatchCli::initTestCase()
{
    // QSKIP inside initTestCase skips every test function, not just this one.
    if (!QFile::exists(VELKARIN_BUILD_DIR "/data/conv"))
        QSKIP("the adapters are not built");
    m_clip = m_dir.filePath("my clip.flv");
    // A 320x240, 25 fps, two-second test picture plus a two-second 440 Hz tone; the later duration
    // checks expect about 2 s from this clip.
    QVERIFY(MakeClip(m_clip,
                     {"testsrc=size=320x240:rate=25:duration=2", "sine=frequency=440:duration=2"}));
}

tst_BatchCli::Run tst_BatchCli::velkarin(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's work folder goes inside the temporary folder, so intermediates land under m_dir.
    env.insert("VELKARIN_WORK_DIR", m_dir.filePath("work"));
    process.setProcessEnvironment(env);
    // With --home set to the build tree, the failure logs checked later land under
    // VELKARIN_BUILD_DIR "/logs".
    process.start(VELKARIN_BUILD_DIR "/velkarin",
                  QStringList{"--home", VELKARIN_BUILD_DIR, "--batch"} + arguments);
    // Waits at most 300000 ms, five minutes, for the slowest formats.
    process.waitForFinished(300000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()),
            process.readAllStandardOutput()};
}

tst_BatchCli::Run tst_BatchCli::dryRun(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKARIN_WORK_DIR", m_dir.filePath("work"));
    process.setProcessEnvironment(env);
    process.start(VELKARIN_BUILD_DIR "/velkarin",
                  QStringList{"--home", VELKARIN_BUILD_DIR, "--dry-run"} + arguments);
    // Waits at most 120000 ms, two minutes.
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()),
            process.readAllStandardOutput()};
}

QJsonObject tst_BatchCli::probe(const QString &path)
{
    QProcess ffprobe;
    // "-of json" with -show_format and -show_streams gives one JSON document holding a "format"
    // object and a "streams" array.
    ffprobe.start("ffprobe", {"-v", "error", "-of", "json", "-show_format", "-show_streams", path});
    ffprobe.waitForFinished(30000);
    // If ffprobe prints nothing or fails, fromJson yields a null document whose object() is empty,
    // so later lookups give empty strings and zero durations and the comparisons fail instead of
    // crashing.
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

void tst_BatchCli::eachFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<QStringList>("options");

    // The single format_name ffprobe reports for the whole MP4/QuickTime family, so every row of
    // that family expects this exact string.
    const QString mp4Family = "mov,mp4,m4a,3gp,3g2,mj2";
    struct Row {
        const char *tag, *format, *extension;
        QString container;
        const char *videoCodec, *audioCodec;
        QStringList options;
    };
    const QStringList onePass{"--one-pass"};
    // An empty codec means that kind of stream is not checked: the rm rows check only the rv10
    // video, the mp3 row only the audio, and the mov rows neither.
    const Row rows[] = {
        {"rmvb", "rmvb", ".rmvb", "rm", "rv10", "", {}},
        {"rm", "rm", ".rm", "rm", "rv10", "", {}},
        {"mpg", "mpg", ".mpg", "mpeg", "mpeg1video", "mp2", {}},
        {"avi", "avi", ".avi", "avi", "mpeg1video", "mp2", {}},
        {"mp4hd", "mp4hd", ".mp4", mp4Family, "mpeg4", "mp3", {}},
        {"mov", "mov", ".mov", mp4Family, "", "", {}},
        {"mp4phone", "mp4phone", ".mp4", mp4Family, "mpeg4", "amr_nb", {}},
        {"3gp", "3gp", ".3gp", mp4Family, "mpeg4", "amr_nb", {}},
        {"mp3", "mp3", ".mp3", "mp3", "", "mp3", {}},
        // One pass: the stage-two tool straight from the source, no intermediate.
        {"rmvb one pass", "rmvb", ".rmvb", "rm", "rv10", "", onePass},
        {"rm one pass", "rm", ".rm", "rm", "rv10", "", onePass},
        {"mov one pass", "mov", ".mov", mp4Family, "", "", onePass},
        {"mp4phone one pass", "mp4phone", ".mp4", mp4Family, "mpeg4", "amr_nb", onePass},
        {"3gp one pass", "3gp", ".3gp", mp4Family, "mpeg4", "amr_nb", onePass},
    };
    // The tag names the row and also the output folder in eachFormat, so it must be unique.
    for (const Row &row : rows)
        QTest::newRow(row.tag) << row.format << row.extension << row.container << row.videoCodec
                               << row.audioCodec << row.options;
}

void tst_BatchCli::eachFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, extension);
    QFETCH(QString, container);
    QFETCH(QString, videoCodec);
    QFETCH(QString, audioCodec);
    QFETCH(QStringList, options);

    // One folder per data tag, so rows never see each other's outputs; a/b below it does not exist
    // yet, so the run must create both levels.
    const QString out = m_dir.filePath("out-" + QString(QTest::currentDataTag())
                                       + "/a/b"); // made with its parents
    const Run run = velkarin(options + QStringList{"--format", format, "--output", out, m_clip});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList made = QDir(out).entryList(QDir::Files);
    // Exactly one output, so no intermediate or partial file is left in the output folder.
    QCOMPARE(made.size(), 1);
    // The name keeps the source's base name, adds a hyphen suffix and ends with the row's
    // extension, e.g. "my clip-….rmvb".
    QVERIFY2(made.first().startsWith("my clip-") && made.first().endsWith(extension),
             qPrintable(made.first()));

    const QJsonObject info = probe(out + "/" + made.first());
    QCOMPARE(info["format"].toObject()["format_name"].toString(), container);
    QVERIFY(qAbs(info["format"].toObject()["duration"].toString().toDouble() - 2.0) < 0.5);
    QStringList codecs;
    // Gathers the codec names of every stream, video and audio alike, to test membership below.
    for (const QJsonValue &stream : info["streams"].toArray())
        codecs << stream.toObject()["codec_name"].toString();
    if (!videoCodec.isEmpty())
        QVERIFY2(codecs.contains(videoCodec), qPrintable(codecs.join(',')));
    if (!audioCodec.isEmpty())
        QVERIFY2(codecs.contains(audioCodec), qPrintable(codecs.join(',')));
}

void tst_BatchCli::corruptFileAmongGoodOnes()
{
    const QString corrupt = m_dir.filePath("broken.flv");
    QFile file(corrupt);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no media header, so the adapter cannot read the file.
    file.write(QByteArray(4096, 'x'));
    file.close();
    const QString out = m_dir.filePath("mixed");

    // The good clip is named twice around the corrupt file, so two outputs share one source name.
    const Run run = velkarin({"--format", "mpg", "--output", out, m_clip, corrupt, m_clip});
    // Exit status 1 marks a batch in which some files failed while others converted.
    QCOMPARE(run.exitCode, 1);
    // The failure line names the file's log, which holds the tool's words.
    const QString failureLine = "could not be converted:\n\n" + corrupt + " (log: ";
    QVERIFY2(run.err.contains(failureLine), qPrintable(run.err));
    // The log path sits between "(log: " and the next ")\n"; e.g. "… (log: <build>/logs/x.log)\n"
    // gives "<build>/logs/x.log".
    const qsizetype logAt = run.err.indexOf(failureLine) + failureLine.size();
    const QString logPath = run.err.mid(logAt, run.err.indexOf(")\n", logAt) - logAt);
    QCOMPARE(QFileInfo(logPath).absolutePath(), QStringLiteral(VELKARIN_BUILD_DIR "/logs"));
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // The log opens with the stage-one header and then the adapter command line: the adapter's
    // path followed by the quoted input path.
    QVERIFY2(
        logged.startsWith("== stage 1 ==\n" VELKARIN_BUILD_DIR "/data/conv \"" + corrupt.toUtf8()),
        logged.constData());
    // "Invalid data" is FFmpeg's own wording, so the log holds the tool's output and not just the
    // program's summary.
    QVERIFY2(logged.contains("Invalid data"), logged.constData());
    // Counts are reported as converted of all queued, duplicates included: 2 of 3 here.
    QVERIFY(run.err.contains("Converted 2 of 3 files"));
    const QStringList made = QDir(out).entryList(QDir::Files);
    QCOMPARE(made.size(), 2); // the second clip of the same name got a name of its own
    for (const QString &name : made)
        QVERIFY2(name.startsWith("my clip-") && name.endsWith(".mpg"), qPrintable(name));
}

void tst_BatchCli::twoBatchesIntoOneFolder()
{
    // Two programs at once, same-named inputs of different lengths, one output folder: each
    // output is there once, under a name of its own, with its own content.
    const QString other = m_dir.filePath("other/my clip.flv");
    QDir().mkpath(m_dir.filePath("other"));
    // An audio-only input, four seconds long, so its output can be told from the two-second clip's
    // by duration alone.
    QVERIFY(MakeClip(other, {"sine=frequency=220:duration=4"}));
    const QString out = m_dir.filePath("shared");

    // The processes are parented to the test object, so a failing check that returns early still
    // leaves them to be deleted with it.
    QList<QProcess *> batches;
    // Both children are started before either is waited on, so they run concurrently and race for
    // names in the one folder.
    for (const QString &input : {m_clip, other}) {
        auto *process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELKARIN_WORK_DIR", m_dir.filePath("work"));
        process->setProcessEnvironment(env);
        process->start(
            VELKARIN_BUILD_DIR "/velkarin",
            {"--home", VELKARIN_BUILD_DIR, "--batch", "--format", "mp3", "--output", out, input});
        batches << process;
    }
    for (QProcess *process : batches) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitCode(), 0);
        delete process;
    }
    QList<int> seconds;
    // Hidden files are listed too, so a leftover hidden partial would add a duration and fail the
    // comparison.
    for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden))
        seconds << qRound(
            probe(out + "/" + name)["format"].toObject()["duration"].toString().toDouble());
    std::sort(seconds.begin(), seconds.end());
    // Sorted because which child finishes, or takes which name, first is not fixed.
    QCOMPARE(seconds, QList<int>({2, 4}));
}

void tst_BatchCli::sourceNamesTwiceIntoOneFolder()
{
    const QString out = m_dir.filePath("named");
    // The same single-file batch twice into one folder, with --name source keeping the source's
    // base name.
    for (int run = 0; run < 2; ++run) {
        const Run batch
            = velkarin({"--format", "mp4hd", "--name", "source", "--output", out, m_clip});
        QVERIFY2(batch.exitCode == 0, qPrintable(batch.err));
    }
    // The second run gets " (2)"; QDir's default name sort puts "my clip (2).mp4" first because
    // the space before "(" sorts before the dot in "my clip.mp4".
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
             QStringList({"my clip (2).mp4", "my clip.mp4"}));
    for (const QString &name : QDir(out).entryList(QDir::Files)) {
        const QJsonObject format = probe(out + "/" + name)["format"].toObject();
        // Both outputs, the numbered one included, must be real MP4 files of about two seconds.
        QVERIFY2(format["format_name"].toString().contains("mp4"), qPrintable(name));
        QCOMPARE(qRound(format["duration"].toString().toDouble()), 2);
    }
}

void tst_BatchCli::unwritableOutputFolderStartsNothing_data()
{
    QTest::addColumn<QString>("kind");
    // The blocker is a regular file, so the output path runs through a file and cannot be made.
    QTest::newRow("a path through a file") << "file";
    // The blocker is a folder marked immutable, so nothing can be created inside it.
    QTest::newRow("an immutable folder") << "immutable";
}

// Three files into a folder that cannot be written: one line says why, no tool runs, exit 1.
void tst_BatchCli::unwritableOutputFolderStartsNothing()
{
    QFETCH(QString, kind);
    const QString blocker = m_dir.filePath("blocker-" + kind);
    // In the file case the output lies below the blocker; the immutable case replaces it with the
    // blocker itself.
    QString out = blocker + "/out";
    if (kind == "file") {
        QFile file(blocker);
        // The empty file is created on open and closed when file leaves scope.
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        out = blocker;
        QDir().mkpath(out);
        // chattr +i fails without the needed privilege or filesystem support; the row is then
        // skipped rather than failed.
        if (QProcess::execute("chattr", {"+i", out}) != 0)
            QSKIP("chattr +i is not available here");
    }
    // Clears the immutable flag on every way out of the function, failed checks included, so the
    // temporary folder can be removed afterwards.
    const auto release = qScopeGuard([&] {
        if (kind == "immutable")
            QProcess::execute("chattr", {"-i", out});
    });
    const QString logs = QStringLiteral(VELKARIN_BUILD_DIR "/logs");
    // Logs are named after the source file with a "_" suffix, so this pattern matches only this
    // clip's logs.
    const QStringList clipLogs{QFileInfo(m_clip).fileName() + "_*.log"};
    // Snapshot of existing logs, compared after the run to show no new one appeared.
    const QStringList logsBefore = QDir(logs).entryList(clipLogs, QDir::Files);

    const Run batch = velkarin({"--format", "mov", "--output", out, m_clip, m_clip, m_clip});
    QCOMPARE(batch.exitCode, 1);
    // Exactly one non-empty line on stderr: one message for the folder, not one per file.
    const QStringList lines = batch.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    // The message starts with "velkarin: " and names both the output and the blocker; in the
    // immutable row the two are the same path.
    QVERIFY2(lines.first().startsWith("velkarin: ") && lines.first().contains(out)
                 && lines.first().contains(blocker),
             qPrintable(batch.err));
    QCOMPARE(QDir(logs).entryList(clipLogs, QDir::Files), logsBefore); // no file's work began
}

void tst_BatchCli::twoJobsAtOnce()
{
    // Two files of one name converted side by side in a two-stage format: each job has its own
    // intermediate, so each output holds its own source.
    const QString other = m_dir.filePath("second/my clip.flv");
    QDir().mkpath(m_dir.filePath("second"));
    // A four-second clip with a different picture source and tone, so its output is told apart by
    // duration.
    QVERIFY(MakeClip(
        other, {"testsrc2=size=320x240:rate=25:duration=4", "sine=frequency=660:duration=4"}));
    const QString out = m_dir.filePath("jobs");

    // Two jobs at once in 3gp, a two-stage format, with two inputs that share a file name.
    const Run run = velkarin({"--jobs", "2", "--format", "3gp", "--output", out, m_clip, other});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The stderr lines mention "job 2", so the second job really ran.
    QVERIFY2(run.err.contains("job 2"), qPrintable(run.err));
    QList<int> seconds;
    for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden)) {
        const QJsonObject info = probe(out + "/" + name);
        // Two streams in each output: video and sound both survived both stages.
        QCOMPARE(info["streams"].toArray().size(), 2);
        seconds << qRound(info["format"].toObject()["duration"].toString().toDouble());
    }
    std::sort(seconds.begin(), seconds.end());
    // Each source appears once among the outputs: two seconds and four seconds.
    QCOMPARE(seconds, QList<int>({2, 4}));
}

namespace {

// What run writes to the process's stderr.
QByteArray stderrOf(const std::function<void()> &run)
{
    QTemporaryFile file;
    // If the temporary file cannot be opened, run is not called and the empty result makes the
    // caller's startsWith check fail.
    if (!file.open())
        return {};
    // Flushes stdio's buffered stderr first so earlier output does not end up in the file.
    std::fflush(stderr);
    // Keeps a copy of the original descriptor 2 so it can be put back after run.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    // A failing QTRY inside run returns only from the lambda, so the descriptor is still restored;
    // the caller checks the count again.
    run();
    // Pushes anything stdio still buffers into the file before descriptor 2 is switched back.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The writes moved the shared file offset to the end, so reading starts again from the
    // beginning.
    file.seek(0);
    return file.readAll();
}

} // namespace

// The engine refuses to start (here: its work folder has gone): --batch says why and ends with
// status 1, where it used to wait for a finish that never came.
void tst_BatchCli::engineThatCannotStart()
{
    // The parent folder "gone" is never created, so this work folder cannot exist.
    const QString missing = m_dir.filePath("gone/velkarin-123456");
    // Built in-process from a settings store whose layout names the build tree and the missing
    // work folder, converting the shared clip.
    BatchCommand command(BatchSetup::Of(SettingsStore(Layout::posix(VELKARIN_BUILD_DIR, missing))),
                         {m_clip}, false, false);
    // Records each emission of done with its arguments.
    QSignalSpy done(&command, &BatchCommand::done);
    const QByteArray err = stderrOf([&] {
        command.start();
        // Runs the event loop until done has fired once, for up to 5000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000);
    });
    QCOMPARE(done.count(), 1);
    // The first argument of the first emission is the exit status, expected to be 1.
    QCOMPARE(done.first().first().toInt(), 1);
    // The message is prefixed "velkarin: " and names the missing folder, compared as local 8-bit
    // bytes because it was read raw from descriptor 2.
    QVERIFY2(err.startsWith("velkarin: ") && err.contains(missing.toLocal8Bit()), err.constData());
}

void tst_BatchCli::jsonProgress()
{
    // A two-stage format over footage-like video, a file whose runs start again to take its
    // second sound track and its title along, and a file that is no media.
    const QString footage = m_dir.filePath("json/footage.flv");
    QDir().mkpath(m_dir.filePath("json"));
    // Noise over a 640x360 test picture, so the video is closer to camera footage than a flat
    // pattern.
    QVERIFY(MakeClip(footage,
                     {"testsrc2=size=640x360:rate=25:duration=2,noise=alls=40:allf=t+u",
                      "sine=frequency=440:duration=2"}));
    const QString restarted = m_dir.filePath("json/two tracks.mkv");
    QProcess ffmpeg;
    // An MKV with one video stream, two sound tracks (440 Hz and 660 Hz) and a title, all mapped
    // in; this is the file whose runs start again.
    ffmpeg.start("ffmpeg",
                 {"-v",
                  "error",
                  "-nostdin",
                  "-f",
                  "lavfi",
                  "-i",
                  "testsrc2=size=640x360:rate=25:duration=4,noise=alls=40:allf=t+u",
                  "-f",
                  "lavfi",
                  "-i",
                  "sine=frequency=440:duration=4",
                  "-f",
                  "lavfi",
                  "-i",
                  "sine=frequency=660:duration=4",
                  "-map",
                  "0",
                  "-map",
                  "1",
                  "-map",
                  "2",
                  "-metadata",
                  "title=Party",
                  restarted});
    // Both the wait and FFmpeg's exit status must succeed before the file is used.
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    const QString broken = m_dir.filePath("json/broken.flv");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Plain text, so the adapter fails on it in stage one.
    file.write("this is no video\n");
    file.close();
    const QString out = m_dir.filePath("json/out");

    // With --progress json, stdout carries one JSON object per line, and stderr keeps the
    // human-readable summary.
    const Run run = velkarin(
        {"--progress", "json", "--format", "rmvb", "--output", out, footage, restarted, broken});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("Converted 2 of 3 files"), qPrintable(run.err)); // still on stderr

    // Each file's states in order (a state repeated with a new percentage counts once).
    const QStringList files{footage, restarted, broken};
    // One list of states per file, indexed by the file's 1-based position minus one.
    QList<QStringList> states(3);
    QStringList outputs;
    QString reason;
    QString log;
    QHash<QString, int> percents; // the latest of each file's stage
    double fraction = 0;
    // The trimmed output split into lines; the last line is the summary and is checked apart from
    // the events.
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    QVERIFY(!lines.isEmpty());
    const QByteArray last = lines.takeLast();
    for (const QByteArray &line : lines) {
        QJsonParseError error;
        const QJsonObject event = QJsonDocument::fromJson(line, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        // Every event carries the batch size, 3 here.
        QCOMPARE(event["total"].toInt(), 3);
        const int index = event["index"].toInt();
        QVERIFY2(index >= 1 && index <= 3, line.constData());
        // The index is 1-based in the order the files were named: 1 footage, 2 restarted, 3
        // broken.
        QCOMPARE(event["file"].toString(), files[index - 1]);
        // How far the whole batch is, on every line, never going back.
        QVERIFY2(event["batchFraction"].isDouble(), line.constData());
        QVERIFY2(event["batchFraction"].toDouble() >= fraction, line.constData());
        fraction = event["batchFraction"].toDouble();
        // batchFraction stays within 0..1 on every event.
        QVERIFY2(fraction <= 1, line.constData());
        QString state = event["state"].toString();
        if (state == "converting") {
            const int percent = event["percent"].toInt(-1);
            QVERIFY2(percent >= 0 && percent <= 100, line.constData());
            // The stage number is appended, e.g. stage 2 becomes "converting2", so a file's two
            // stages count as separate states.
            state += QString::number(event["stage"].toInt());
            // The key joins index and state, e.g. "1converting2"; value() gives 0 the first time,
            // so the first percentage only has to be non-negative.
            const QString stage = QString::number(index) + state;
            QVERIFY2(percent >= percents.value(stage), line.constData());
            percents[stage] = percent;
        }
        // Repeats of the same state, such as successive percentages, collapse into one entry.
        if (states[index - 1].isEmpty() || states[index - 1].constLast() != state)
            states[index - 1] << state;
        if (event["state"] == "converted")
            outputs << event["output"].toString();
        // Only the last failure is kept; just one file is expected to fail.
        if (event["state"] == "failed") {
            reason = event["reason"].toString();
            log = event["log"].toString();
        }
    }
    // Both good files, the restarted one included, pass through both stages in order.
    for (int i : {0, 1})
        QCOMPARE(states[i], QStringList({"queued", "converting1", "converting2", "converted"}));
    // The broken file fails in stage one and never reaches stage two.
    QCOMPARE(states[2], QStringList({"queued", "converting1", "failed"}));
    QCOMPARE(outputs.size(), 2);
    for (const QString &output : outputs) {
        QVERIFY2(QFileInfo(output).isFile() && QFileInfo(output).size() > 0, qPrintable(output));
        // Outputs lie directly in the output folder, not in a work folder.
        QCOMPARE(QFileInfo(output).absolutePath(), out);
    }
    // The reason carries FFmpeg's wording, and the log it names exists.
    QVERIFY2(reason.contains("Invalid data"), qPrintable(reason));
    QVERIFY2(QFileInfo(log).isFile(), qPrintable(log));

    // The last line sums the batch up.
    const QJsonObject summary = QJsonDocument::fromJson(last).object();
    QCOMPARE(summary["state"].toString(), QString("summary"));
    QCOMPARE(summary["total"].toInt(), 3);
    QCOMPARE(summary["converted"].toInt(), 2);
    // The summary closes the batch at exactly 1.0 even though a file failed.
    QCOMPARE(summary["batchFraction"].toDouble(), 1.0);
    QVERIFY2(summary["elapsedSeconds"].toDouble() > 0, last.constData());
    const QJsonArray failed = summary["failed"].toArray();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0]["file"].toString(), broken);
    QCOMPARE(failed[0]["index"].toInt(), 3);
    // The summary's failure entry repeats the reason and log of the file's failed event word for
    // word.
    QCOMPARE(failed[0]["reason"].toString(), reason);
    QCOMPARE(failed[0]["log"].toString(), log);
}

// One file named twice, converted side by side: two rows, each with its own states and its own
// output, and two files written.
void tst_BatchCli::fileQueuedTwiceIsReportedTwice()
{
    const QString out = m_dir.filePath("twice");
    const Run run = velkarin(
        {"--progress", "json", "--jobs", "2", "--format", "rmvb", "--output", out, m_clip, m_clip});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains("Converted 2 of 2 files"), qPrintable(run.err));
    QMap<int, QStringList> states;
    QMap<int, QString> outputs;
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    // The summary last, counting both.
    QCOMPARE(QJsonDocument::fromJson(lines.takeLast()).object()["converted"].toInt(), 2);
    for (const QByteArray &line : lines) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        // Every event names the same file, so only the index tells the two rows apart.
        QCOMPARE(event["file"].toString(), m_clip);
        const int index = event["index"].toInt();
        // No stage suffix is added here, so the two rmvb stages merge into one "converting" entry.
        const QString state = event["state"].toString();
        if (states[index].isEmpty() || states[index].constLast() != state)
            states[index] << state;
        if (state == "converted")
            outputs.insert(index, event["output"].toString());
    }
    // QMap keys come out sorted, so this shows exactly rows 1 and 2.
    QCOMPARE(states.keys(), QList<int>({1, 2}));
    for (const QStringList &each : states)
        QCOMPARE(each, QStringList({"queued", "converting", "converted"}));
    QCOMPARE(outputs.size(), 2);
    // The two rows report different output paths despite one source name.
    QVERIFY2(outputs[1] != outputs[2], qPrintable(outputs[1]));
    QStringList written = QDir(out).entryList(QDir::Files);
    QCOMPARE(written.size(), 2);
    // Each reported output is one of the two files actually on disk.
    for (const QString &output : outputs)
        QVERIFY2(written.contains(QFileInfo(output).fileName()), qPrintable(output));
}

// A file name can hold any character but the separator: one that reached the terminal raw could
// move the cursor, retitle the window or hide the lines before it. Every name --batch prints
// (the step lines, the adapter's reason for a failure, the report) shows them escaped.
void tst_BatchCli::controlCharactersInNamesAreEscaped()
{
    const QString folder = m_dir.filePath("controls");
    QDir().mkpath(folder);
    // A copy of the clip, so it converts, whose name holds BEL and an ESC ] … BEL sequence.
    const QString good = folder + "/bell\a\x1b]0;pwned\a.flv";
    QVERIFY(QFile::copy(m_clip, good));
    // A name holding a newline and ESC [2J; its 4096 bytes of 'x' make it fail, so the name also
    // reaches the failure reason and the report.
    const QString broken = folder + "/line\nbreak\x1b[2J.flv";
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    const Run r = velkarin({"--format", "mp3", "--output", folder + "/out", good, broken});
    QCOMPARE(r.exitCode, 1);
    // No raw ESC (0x1b) or BEL (0x07) anywhere on stderr.
    QVERIFY2(!r.err.contains(QChar(0x1b)) && !r.err.contains(QChar(0x07)), qPrintable(r.err));
    // Escapes are \x and two upper-case hex digits: BEL becomes \x07 and ESC becomes \x1B; the
    // doubled backslashes in the source are literal backslashes in the text.
    QVERIFY2(r.err.contains("bell\\x07\\x1B]0;pwned\\x07.flv"), qPrintable(r.err));
    // The newline becomes \x0A, so the name stays on one line.
    QVERIFY2(r.err.contains("line\\x0Abreak\\x1B[2J.flv"), qPrintable(r.err));
    // Only the good file produced output.
    QCOMPARE(QDir(folder + "/out").entryList(QDir::Files).size(), 1);
}

void tst_BatchCli::nameThatIsNotTextIsRefused_data()
{
    QTest::addColumn<QString>("mode");
    // Both modes must refuse the name the same way.
    QTest::newRow("batch") << "--batch";
    QTest::newRow("dry run") << "--dry-run";
}

// On Linux a file name is bytes; one that is not UTF-8 cannot be named again once it has been
// read as text, so it is refused before anything runs, with that cause.
void tst_BatchCli::nameThatIsNotTextIsRefused()
{
    QFETCH(QString, mode);
    // The path is encoded to bytes, then one raw byte 0xE9 is appended; followed by '.', it is not
    // valid UTF-8.
    const QByteArray name = QFile::encodeName(m_dir.filePath("latin1-caf")) + "\xe9.flv";
    // Created with open() because the name exists only as bytes, not as a QString.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // QTemporaryDir cannot name it to remove it.
    const auto removeIt = qScopeGuard([&name] { ::unlink(name.constData()); });

    // QProcess takes text; the bytes go to the program as they are only through a spawn.
    const QByteArray errPath = QFile::encodeName(m_dir.filePath("refused.err"));
    const QByteArray program = VELKARIN_BUILD_DIR "/velkarin";
    // argv[0] is the program path, then --home, the mode as UTF-8 and the raw name bytes
    // untouched.
    QList<QByteArray> arguments{program, "--home", VELKARIN_BUILD_DIR, mode.toUtf8(), name};
    std::vector<char *> argv;
    // The data() pointers stay valid because arguments is not changed again before the spawn.
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    // posix_spawn needs argv to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is opened on the error file in the child only; the test's own stderr is
    // untouched.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    // The child inherits the test's environment through environ; posix_spawn returns 0 on success.
    QCOMPARE(posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));
    // Exit status 2, not the status 1 of a batch in which a file failed.
    QCOMPARE(WEXITSTATUS(status), 2);
    QFile err(QString::fromUtf8(errPath));
    QVERIFY(err.open(QIODevice::ReadOnly));
    const QByteArray text = err.readAll();
    // The message cites UTF-8 and shows the name with the byte escaped as \xE9.
    QVERIFY2(text.contains("UTF-8") && text.contains("latin1-caf\\xE9.flv"), text.constData());
    // The file is refused for its name, not reported as missing.
    QVERIFY2(!text.contains("not found"), text.constData());
}

// A phone's or camera's folder: every media file below it is converted into the same place below
// the output folder; what is no media is left alone.
void tst_BatchCli::folderOfTodaysMedia()
{
    const QString root = m_dir.filePath("DCIM");
    // Half-second sources at 64x48 keep the five conversions short.
    const QString picture = "testsrc=size=64x48:rate=10:duration=0.5";
    const QString sound = "sine=frequency=440:duration=0.5";
    // Media files at three depths with five different extensions, one of them audio only.
    const QStringList media{"clip.mp4", "Camera/IMG_0001.MOV", "Camera/old/show.mkv",
                            "Download/talk.webm", "Music/song.flac"};
    for (const QString &name : media) {
        QDir().mkpath(QFileInfo(root + "/" + name).path());
        // The FLAC file gets only the tone, as it holds no picture.
        const QStringList sources
            = name.endsWith(".flac") ? QStringList{sound} : QStringList{picture, sound};
        QVERIFY2(MakeClip(root + "/" + name, sources), qPrintable(name));
    }
    // A text file beside the media, which must produce no output.
    QFile notes(root + "/Camera/notes.txt");
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not media\n");
    notes.close();

    const QString out = m_dir.filePath("DCIM out");
    // The folder itself is the only input.
    const Run r = velkarin({"--format", "mp3", "--output", out, root});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QStringList converted;
    QDirIterator it(out, {"*.mp3"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        converted << QFileInfo(it.next()).path().mid(out.size());
    converted.sort();
    // Five MP3 outputs, one per mirrored folder and one for the top-level clip; notes.txt added
    // nothing.
    QCOMPARE(converted, QStringList({"", "/Camera", "/Camera/old", "/Download", "/Music"}));
    // The stderr report contains the digit 5 somewhere, such as the count of files.
    QVERIFY2(r.err.contains("5"), qPrintable(r.err));
}

// Nothing to convert is said, naming the folder, and ends as a command line that names no file.
void tst_BatchCli::folderWithNothingToConvert()
{
    const QString root = m_dir.filePath("papers");
    QDir().mkpath(root + "/sub");
    QFile text(root + "/sub/readme.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    const Run r = velkarin({"--format", "mp3", "--output", m_dir.filePath("papers out"), root});
    // Status 2, the one for a command line that names no file to convert.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(root), qPrintable(r.err));
    // The output folder is not even created when nothing is to be converted.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("papers out")));

    // Beside a file that converts, the empty folder is still named; the batch goes on.
    const Run mixed
        = velkarin({"--format", "mp3", "--output", m_dir.filePath("mixed out"), root, m_clip});
    // Beside a file that converts, the run ends with status 0 though the empty folder is still
    // reported.
    QVERIFY2(mixed.exitCode == 0, qPrintable(mixed.err));
    QVERIFY2(mixed.err.contains(root), qPrintable(mixed.err));
    QCOMPARE(QDir(m_dir.filePath("mixed out")).entryList({"*.mp3"}, QDir::Files).size(), 1);
}

namespace {

// What differs from one run to the next: the clock in output names, the process id in partial
// names, the name of a run's work folder.
QString maskRun(QString line)
{
    // A hyphen, 3 to 6 digits, an optional "-N" and a dot become "-T" with "-N" kept: "my
    // clip-1234.mp3" gives "my clip-T.mp3", "x-123456-2.rm" gives "x-T-2.rm".
    line.replace(QRegularExpression("-[0-9]{3,6}(-[0-9]+)?\\."), "-T\\1.");
    // ".4242.part." and ".4242-3.part." both become ".PID.part.", dropping the optional counter.
    line.replace(QRegularExpression("\\.[0-9]+(-[0-9]+)?\\.part\\."), ".PID.part.");
    // "/velkarin-" followed by six characters other than a slash and then "/" becomes
    // "/velkarin-W/".
    return line.replace(QRegularExpression("/velkarin-[^/]{6}/"), "/velkarin-W/");
}

// The JSON lines of a batch, one object each.
QList<QJsonObject> jsonLines(const QByteArray &out)
{
    QList<QJsonObject> lines;
    // Blank lines are skipped; a line that is not JSON yields an empty object, which matches no
    // state.
    for (const QByteArray &line : out.trimmed().split('\n'))
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}

} // namespace

void tst_BatchCli::dryRunTakesTheBatchsFiles_data()
{
    QTest::addColumn<QStringList>("named"); // below the test's folder
    QTest::addColumn<int>("status");
    // The three rows expect statuses 0, 1 and 2 from both modes.
    QTest::newRow("a folder tree") << QStringList{"tree"} << 0;
    QTest::newRow("a missing file beside a real one")
        << QStringList{"tree/top.flv", "tree/missing.mp4"} << 1;
    QTest::newRow("a folder with nothing to convert") << QStringList{"tree/empty"} << 2;
}

// A dry run shows what the same batch would do: the same files (a folder searched as the batch
// searches it, a missing file failed with the batch's reason) and the same exit status.
void tst_BatchCli::dryRunTakesTheBatchsFiles()
{
    QFETCH(QStringList, named);
    QFETCH(int, status);
    const QString tree = m_dir.filePath("tree");
    // The tree is built by the first row and reused by the later ones, since m_dir lasts for the
    // whole test.
    if (!QFileInfo::exists(tree)) {
        QDir().mkpath(tree + "/sub/deeper");
        QDir().mkpath(tree + "/empty");
        // Three clips at three depths, plus a text file and an empty folder made above.
        for (const char *name : {"top.flv", "sub/a.flv", "sub/deeper/b.flv"})
            QVERIFY(QFile::copy(m_clip, tree + "/" + name));
        QFile notes(tree + "/sub/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("no media\n");
    }
    QStringList arguments{"--format", "mp3"};
    for (const QString &name : named)
        arguments << m_dir.filePath(name);
    const QString tag = QTest::currentDataTag();

    // The dry run and the batch get different output folders per row, so the check below sees only
    // the dry run's folder.
    const Run dry = dryRun(arguments + QStringList{"--output", m_dir.filePath("dry " + tag)});
    const Run batch = velkarin(
        arguments + QStringList{"--progress", "json", "--output", m_dir.filePath("batch " + tag)});
    QCOMPARE(dry.exitCode, status);
    QCOMPARE(batch.exitCode, status);
    // A dry run creates no output folder.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("dry " + tag)));

    // Each command names its input first, as the batch's lines name the file.
    QStringList planned;
    for (const QString &line : QString::fromUtf8(dry.out).split('\n', Qt::SkipEmptyParts))
        planned << line.section('"', 1, 1);
    QStringList converted;
    QStringList failed;
    for (const QJsonObject &line : jsonLines(batch.out)) {
        if (line["state"] == "converted")
            converted << line["file"].toString();
        if (line["state"] == "failed") {
            failed << line["file"].toString();
            // The batch's reason, word for word, in the dry run's report.
            QVERIFY2(dry.err.contains(line["file"].toString() + "\n" + line["reason"].toString()),
                     qPrintable(dry.err));
        }
    }
    planned.sort();
    converted.sort();
    // Sorted on both sides, the planned inputs equal the files the batch converted.
    QCOMPARE(planned, converted);
    // Failures appear exactly in the row expecting status 1.
    QCOMPARE(failed.isEmpty(), status != 1);
    if (status == 2) // the folder named in both
        QVERIFY2(dry.err.contains(tree + "/empty") && batch.err.contains(tree + "/empty"),
                 qPrintable(dry.err + batch.err));
}

void tst_BatchCli::dryRunShowsTheFfmpegCommandsOfARun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("sources"); // empty: the test's clip
    // One-stage mp3, two-stage rmvb, and mov with --one-pass.
    QTest::newRow("one stage") << "planned one.flv" << QStringList{"--format", "mp3"}
                               << QStringList{};
    QTest::newRow("two stages") << "planned two.flv" << QStringList{"--format", "rmvb"}
                                << QStringList{};
    QTest::newRow("one pass") << "planned pass.flv" << QStringList{"--format", "mov", "--one-pass"}
                              << QStringList{};
    // Two sound tracks and a title: each stage's run starts again once it knows the source.
    QTest::newRow("runs started again")
        << "planned again.mkv" << QStringList{"--format", "mp4phone"}
        << QStringList{"testsrc2=size=320x240:rate=25:duration=2", "sine=frequency=440:duration=2",
                       "sine=frequency=660:duration=2"};
}

// Under each command the dry run shows the FFmpeg command its adapter starts: each stage's is the
// last one the log of a real run of the same file holds.
void tst_BatchCli::dryRunShowsTheFfmpegCommandsOfARun()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QStringList, sources);
    // Each row has its own input name, so the log pattern below matches only this row's runs.
    const QString input = m_dir.filePath(name);
    if (sources.isEmpty()) {
        QVERIFY(QFile::copy(m_clip, input));
    } else {
        // -y lets FFmpeg overwrite, and -nostdin keeps it from reading the terminal.
        QStringList arguments{"-v", "error", "-nostdin", "-y"};
        for (const QString &source : sources)
            arguments << "-f"
                      << "lavfi"
                      << "-i" << source;
        for (int i = 0; i < sources.size(); ++i)
            arguments << "-map" << QString::number(i);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     arguments + QStringList{"-metadata", "title=Party", "-shortest", input});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    }
    const QString out = m_dir.filePath("planned out " + QString(QTest::currentDataTag()));
    QDir logs(VELKARIN_BUILD_DIR "/logs");
    // Removes earlier logs for this name so that after the run exactly one log belongs to it.
    for (const QString &old : logs.entryList({name + "_*.log"}))
        logs.remove(old);

    // --ffmpeg makes the dry run print, under each adapter command, the FFmpeg command that
    // adapter would start.
    const Run dry = dryRun(options + QStringList{"--ffmpeg", "--output", out, input});
    QVERIFY2(dry.exitCode == 0, qPrintable(dry.err));
    const QStringList lines = QString::fromUtf8(dry.out).split('\n', Qt::SkipEmptyParts);
    QStringList planned;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each adapter line is followed by its FFmpeg line.
        QCOMPARE(lines[i].startsWith(VELKARIN_BUILD_DIR "/data/"), i % 2 == 0);
        if (i % 2 == 1)
            planned << maskRun(lines[i]);
    }
    QVERIFY2(!planned.isEmpty(), qPrintable(dry.out));
    // The dry run left no output folder behind.
    QVERIFY(!QFileInfo::exists(out));

    const Run run = velkarin(options + QStringList{"--output", out, input});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList made = logs.entryList({name + "_*.log"});
    // Exactly one new log, written by this run.
    QCOMPARE(made.size(), 1);
    QFile log(logs.filePath(made.first()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // A stage's last FFmpeg run is the one that wrote its file.
    QStringList ran;
    // Splitting on "== stage " and dropping the text before the first header leaves one piece per
    // stage, in order.
    for (const QString &stage : QString::fromUtf8(log.readAll()).split("== stage ").mid(1)) {
        QString last;
        for (const QString &line : stage.split('\n'))
            if (line.contains(": runs "))
                last = line;
        ran << maskRun(last);
    }
    // After masking, the planned FFmpeg commands equal the last ones each stage ran, stage by
    // stage.
    QCOMPARE(planned, ran);
}

// Runs the tests under a QCoreApplication, with no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(tst_BatchCli)
#include "tst_batchcli.moc"
