#include "../footage.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

// velkarin --batch ended from outside: by a signal, by a reader that goes away, by SIGKILL. The
// real program and adapters run over a fake FFmpeg that prints progress and never ends (or even
// ignores every quit request), so the stop always meets a conversion under way.
class tst_BatchStop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signalStopsTheBatch_data();
    void signalStopsTheBatch();
    void closedPipeStopsTheBatch_data();
    void closedPipeStopsTheBatch();
    void jsonProgressEndsWithStopped();
    void killLeavesNoEncoderAndIsSweptNextTime();
    void encoderHoldsOnlyItsOwnDescriptors();
    void killedProgramLeavesNoTool();

private:
    void startBatch(QProcess &process, const QString &fakeArgs, const QStringList &options = {});
    void waitUntilUnderWay(QProcess &process);
    QStringList processesOfThisTest() const;
    QStringList leftovers() const;

    QTemporaryDir m_dir;
    QString m_input;
    QString m_out;
    QString m_work;
};

namespace {

// Progress over 60 s of input, a line every 50 ms, then no end.
QString endlessProgress(bool ignoreQuit)
{
    QStringList args;
    if (ignoreQuit)
        args << "--ignore-term";
    args << "--print"
         << "  Duration: 00:01:00.00, start: 0.000000, bitrate: 800 kb/s\\n";
    for (int second = 1; second < 60; ++second)
        args << "--print"
             << QString("size=%1kB time=00:00:%2.00 bitrate= 128.0kbits/s speed=1x\\r")
                    .arg(second * 16)
                    .arg(second, 2, 10, QChar('0'))
             << "--sleep"
             << "50";
    args << "--hang";
    return args.join('\n');
}

// The first child of a process; 0 while it has none.
qint64 firstChild(qint64 parent)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().trimmed().split(' ').first().toLongLong();
}

// What each open descriptor of a process refers to: a path, "pipe:[inode]", "socket:[inode]".
QMap<int, QString> descriptorsOf(qint64 pid)
{
    QMap<int, QString> table;
    const QString folder = QStringLiteral("/proc/%1/fd/").arg(pid);
    for (const QString &fd :
         QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t size = ::readlink(QFile::encodeName(folder + fd), target, sizeof target);
        if (size > 0)
            table.insert(fd.toInt(), QFile::decodeName(QByteArray(target, size)));
    }
    return table;
}

// A process that has ended, reaped or not (an orphan's zombie waits for whoever adopts it).
bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// The children of a process, from /proc.
QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat("/proc/" + entry + "/stat");
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks, so read after its parenthesis.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children << pid;
    }
    return children;
}

} // namespace

void tst_BatchStop::initTestCase()
{
    if (!QFile::exists(VELKARIN_BUILD_DIR "/data/coder"))
        QSKIP("the adapters are not built");
    m_input = m_dir.filePath("in/song.flv");
    QDir().mkpath(m_dir.filePath("in"));
    QFile input(m_input);
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write("the fake FFmpeg never reads this");
    QVERIFY(QFile::link(VELKARIN_FAKE_ENCODER, m_dir.filePath("ffmpeg")));
}

void tst_BatchStop::init()
{
    m_out = m_dir.filePath("out");
    m_work = m_dir.filePath("work");
    QDir(m_out).removeRecursively();
    QDir(m_work).removeRecursively();
}

void tst_BatchStop::startBatch(QProcess &process, const QString &fakeArgs,
                               const QStringList &options)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKARIN_WORK_DIR", m_work);
    env.insert("VELKARIN_FFMPEG", m_dir.filePath("ffmpeg"));
    env.insert("VELKARIN_FAKE_ARGS", fakeArgs);
    process.setProcessEnvironment(env);
    process.start(VELKARIN_BUILD_DIR "/velkarin",
                  QStringList{"--home", VELKARIN_BUILD_DIR, "--batch", "--format", "mp3",
                              "--output", m_out, m_input}
                      + options);
    QVERIFY(process.waitForStarted());
}

// A progress line has been shown and the partial output exists.
void tst_BatchStop::waitUntilUnderWay(QProcess &process)
{
    QByteArray err;
    QTRY_VERIFY2_WITH_TIMEOUT((err += process.readAllStandardError()).contains("%"),
                              err.constData(), 20000);
    QTRY_VERIFY(!QDir(m_out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Every process whose command line names this test's folder: the program, the adapter, FFmpeg.
QStringList tst_BatchStop::processesOfThisTest() const
{
    QStringList found;
    const QByteArray marker = m_dir.path().toLocal8Bit();
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (!pid.front().isDigit())
            continue;
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
            found << pid;
    }
    return found;
}

// Partial outputs, claimed names and work folders that a stop must not leave behind.
QStringList tst_BatchStop::leftovers() const
{
    QStringList found = QDir(m_out).entryList(QDir::Files | QDir::Hidden);
    for (const QString &folder : QDir(m_work).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        found << "work/" + folder;
    return found;
}

void tst_BatchStop::signalStopsTheBatch_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("ignoreQuit");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("SIGTERM") << int(SIGTERM) << false << 143;
    QTest::newRow("SIGINT") << int(SIGINT) << false << 130;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false << 129;
    QTest::newRow("SIGTERM, FFmpeg deaf to quit") << int(SIGTERM) << true << 143;
}

void tst_BatchStop::signalStopsTheBatch()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, ignoreQuit);
    QFETCH(int, exitCode);

    QProcess batch;
    startBatch(batch, endlessProgress(ignoreQuit));
    waitUntilUnderWay(batch);

    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(batch.processId()), signalNumber);
    QVERIFY(batch.waitForFinished(15000));
    qInfo("stopped in %lld ms", clock.elapsed());
    QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.exitCode(), exitCode);
    QTRY_COMPARE(processesOfThisTest(), QStringList());
    QCOMPARE(leftovers(), QStringList());
}

void tst_BatchStop::closedPipeStopsTheBatch_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("progress on stderr") << false; // velkarin --batch ... 2>&1 | head -n 2
    QTest::newRow("JSON lines on stdout") << true; // velkarin --batch --progress json | head -n 2
}

void tst_BatchStop::closedPipeStopsTheBatch()
{
    QFETCH(bool, json);
    QProcess batch;
    QProcess head;
    if (!json)
        batch.setProcessChannelMode(QProcess::MergedChannels);
    batch.setStandardOutputProcess(&head);
    head.start("head", {"-n", "2"});
    startBatch(batch, endlessProgress(false),
               json ? QStringList{"--progress", "json"} : QStringList{});
    QVERIFY(head.waitForFinished(20000));

    QVERIFY(batch.waitForFinished(20000));
    QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.exitCode(), 1);
    QTRY_COMPARE(processesOfThisTest(), QStringList());
    QCOMPARE(leftovers(), QStringList());
}

void tst_BatchStop::jsonProgressEndsWithStopped()
{
    QProcess batch;
    startBatch(batch, endlessProgress(false), {"--progress", "json"});
    waitUntilUnderWay(batch);
    ::kill(pid_t(batch.processId()), SIGTERM);
    QVERIFY(batch.waitForFinished(15000));
    QCOMPARE(batch.exitCode(), 143);
    const QList<QByteArray> lines = batch.readAllStandardOutput().trimmed().split('\n');
    QVERIFY2(lines.size() >= 3, lines.join('\n').constData()); // queued, converting, stopped
    const QJsonObject last = QJsonDocument::fromJson(lines.constLast()).object();
    QCOMPARE(last["state"].toString(), "stopped");
    QCOMPARE(last["file"].toString(), m_input);
    QCOMPARE(QJsonDocument::fromJson(lines[1]).object()["state"].toString(), "converting");
}

void tst_BatchStop::killLeavesNoEncoderAndIsSweptNextTime()
{
    QProcess batch;
    startBatch(batch, endlessProgress(true));
    waitUntilUnderWay(batch);
    ::kill(pid_t(batch.processId()), SIGKILL);
    QVERIFY(batch.waitForFinished(5000));

    // The adapter learns of its parent's death and takes FFmpeg with it, however deaf.
    QTRY_COMPARE_WITH_TIMEOUT(processesOfThisTest(), QStringList(), 10000);
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
    const QStringList stale = QDir(m_work).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(stale.size(), 1); // its work folder outlived it

    // The next batch sweeps it (this one fails at once: its input is missing).
    QProcess next;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKARIN_WORK_DIR", m_work);
    next.setProcessEnvironment(env);
    next.start(VELKARIN_BUILD_DIR "/velkarin",
               {"--home", VELKARIN_BUILD_DIR, "--batch", "--output", m_out,
                m_dir.filePath("missing.flv")});
    QVERIFY(next.waitForFinished(30000));
    QCOMPARE(QDir(m_work).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// The real FFmpeg under a real adapter under velkarin --batch holds its standard channels and the
// two files it converts, nothing of the program or the adapter (their stop-signal pairs, their
// pipes, their files).
void tst_BatchStop::encoderHoldsOnlyItsOwnDescriptors()
{
    // Footage long enough to find FFmpeg at work.
    const QString input = m_dir.filePath("in/footage.mp4");
    QVERIFY(MakeClip(
        input,
        {"testsrc2=size=1280x720:rate=25:duration=12,noise=alls=30:allf=t+u", "sine=duration=12"},
        {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}));

    QProcess batch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKARIN_WORK_DIR", m_work);
    env.remove("VELKARIN_FFMPEG");
    batch.setProcessEnvironment(env);
    batch.start(
        VELKARIN_BUILD_DIR "/velkarin",
        {"--home", VELKARIN_BUILD_DIR, "--batch", "--format", "mpg", "--output", m_out, input});
    QVERIFY(batch.waitForStarted());
    qint64 adapter = 0;
    qint64 ffmpeg = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (adapter = firstChild(batch.processId())) > 0 && (ffmpeg = firstChild(adapter)) > 0, 20000);
    // Once FFmpeg has opened its output, its table is complete.
    QMap<int, QString> table;
    QTRY_VERIFY_WITH_TIMEOUT(
        (table = descriptorsOf(ffmpeg)).values().filter(".part.mpg").size() == 1, 20000);
    const QMap<int, QString> program = descriptorsOf(batch.processId());
    const QMap<int, QString> adapterTable = descriptorsOf(adapter);
    ::kill(pid_t(batch.processId()), SIGTERM);
    QVERIFY(batch.waitForFinished(20000));

    QStringList unexpected;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const bool standard
            = it.key() <= 2 && (it.value().startsWith("pipe:") || it.value() == "/dev/null");
        const bool ownFile = it.value() == input
            || (QFileInfo(it.value()).path() == m_out && it.value().endsWith(".part.mpg"));
        if (!standard && !ownFile)
            unexpected << QStringLiteral("%1 -> %2").arg(it.key()).arg(it.value());
    }
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(", ")));
    // Nor does the adapter hold the program's stop-signal pair.
    for (const QString &target : adapterTable)
        QVERIFY2(!target.startsWith("socket:") || !program.values().contains(target),
                 qPrintable(target));
}

// The program that runs the tool is killed outright (no handler runs): the tool it started gets
// its stop request from the system and ends too.
void tst_BatchStop::killedProgramLeavesNoTool()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath("data"));
    for (const char *tool : {"conv", "coder", "coder2"})
        QVERIFY(QFile::link(VELKARIN_FAKE_ENCODER, home.filePath(QString("data/") + tool)));
    const QString input = home.filePath("in.flv");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not media") == 9);
    file.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELKARIN_FAKE_ARGS", "--hang");
    environment.insert("VELKARIN_WORK_DIR", home.filePath("work"));
    program.setProcessEnvironment(environment);
    program.start(VELKARIN_BUILD_DIR "/velkarin",
                  {"--home", home.path(), "--batch", "--format", "mpg", "--output",
                   home.filePath("out"), input});
    QVERIFY(program.waitForStarted());
    QList<qint64> tools;
    // Leaves no stray process behind, should the test fail.
    const auto cleanup = qScopeGuard([&tools] {
        for (qint64 tool : std::as_const(tools))
            ::kill(pid_t(tool), SIGKILL);
    });
    QTRY_VERIFY_WITH_TIMEOUT(!(tools = childrenOf(program.processId())).isEmpty(), 30000);
    QCOMPARE(tools.size(), 1);

    QCOMPARE(::kill(pid_t(program.processId()), SIGKILL), 0);
    QVERIFY(program.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(hasEnded(tools.first()), 30000);
}

QTEST_GUILESS_MAIN(tst_BatchStop)
#include "tst_batchstop.moc"
