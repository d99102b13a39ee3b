#include "../processtree.h"
#include "filelist/savedqueue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The real window (offscreen) killed outright in the middle of a batch: the next start gives the
// queue back in its order, with the interrupted file in its place, and removes the claimed name
// and the partial file that the dead program left in the output folder. Real adapters over a fake
// FFmpeg that prints progress and never ends.
class tst_QueueRestore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedMidBatch();

private:
    QProcessEnvironment environment() const;
    QStringList processesOfThisTest() const;

    QTemporaryDir m_dir;
    QString m_home;
    QString m_out;
    QStringList m_inputs;
};

void tst_QueueRestore::initTestCase()
{
    if (!QFile::exists(VELKARIN_BUILD_DIR "/data/coder"))
        QSKIP("the adapters are not built");
    m_home = m_dir.filePath("home");
    m_out = m_dir.filePath("out");
    QDir().mkpath(m_home + "/data");
    QDir().mkpath(m_dir.filePath("in"));
    for (const char *tool : {"conv", "coder", "coder2"})
        QVERIFY(QFile::link(VELKARIN_BUILD_DIR "/data/" + QString(tool), m_home + "/data/" + tool));
    QVERIFY(QFile::link(VELKARIN_FAKE_ENCODER, m_dir.filePath("ffmpeg")));
    for (const char *name : {"one.flv", "two, the second.flv", "three.flv"}) {
        m_inputs << m_dir.filePath(QString("in/") + name);
        QFile input(m_inputs.last());
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write("the fake FFmpeg never reads this");
    }
    // Format 8 (MP3: one run of the coder adapter) into the test's output folder.
    QFile setup(m_home + "/setup.ini");
    QVERIFY(setup.open(QIODevice::WriteOnly));
    setup.write(QString("\"7\"\r\n\"1\"\r\n\"1\"\r\n\"%1\"\r\n\"8\"\r\n").arg(m_out).toLocal8Bit());
}

QProcessEnvironment tst_QueueRestore::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VELKARIN_WORK_DIR", m_dir.filePath("work"));
    env.insert("VELKARIN_FFMPEG", m_dir.filePath("ffmpeg"));
    QStringList fake{"--print", "  Duration: 00:01:00.00, start: 0.000000, bitrate: 800 kb/s\\n"};
    for (int second = 1; second < 60; ++second)
        fake << "--print" << QString("size=16kB time=00:00:%1.00 speed=1x\\r").arg(second)
             << "--sleep"
             << "50";
    env.insert("VELKARIN_FAKE_ARGS", (fake << "--hang").join('\n'));
    return env;
}

// Every process whose command line names this test's folder: the program, the adapter, FFmpeg.
QStringList tst_QueueRestore::processesOfThisTest() const
{
    QStringList found;
    const QByteArray marker = m_dir.path().toLocal8Bit();
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (pid.front().isDigit() && cmdline.open(QIODevice::ReadOnly)
            && cmdline.readAll().contains(marker))
            found << pid;
    }
    return found;
}

void tst_QueueRestore::killedMidBatch()
{
    const QString saved = m_home + "/queue.json";
    QProcess first;
    QProcessEnvironment env = environment();
    env.insert("VELKARIN_TEST_START_BATCH", "1");
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(VELKARIN_BUILD_DIR "/velkarin", QStringList{"--home", m_home} + m_inputs);
    QVERIFY(first.waitForStarted());

    // The saved queue names the run's claim and partial file once the run has made them.
    QTRY_VERIFY_WITH_TIMEOUT(SavedQueue::load(saved).leftovers.claims.size() == 1
                                 && SavedQueue::load(saved).leftovers.partials.size() == 1,
                             20000);
    const RunLeftovers made = SavedQueue::load(saved).leftovers;
    QVERIFY(QFile::exists(made.claims[0]));
    QVERIFY(QFile::exists(made.partials[0]));
    // All at once, as a power cut would: the adapter gets no chance to clean up either. The
    // program is held first, so that it never sees its adapter die.
    const pid_t program = pid_t(first.processId());
    ::kill(program, SIGSTOP);
    for (const processtree::Stat &child : processtree::descendants(program))
        ::kill(pid_t(child.pid), SIGKILL);
    ::kill(program, SIGKILL);
    QVERIFY(first.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(processesOfThisTest(), QStringList(), 10000);
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden).size(), 2); // the dead run's
    QVERIFY(QFile::remove(m_inputs[2])); // a queued file goes away meanwhile

    QProcess second;
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(VELKARIN_BUILD_DIR "/velkarin", {"--home", m_home});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList(),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(SavedQueue::load(saved).entries.size(), 2, 10000);
    ::kill(pid_t(second.processId()), SIGTERM);
    QVERIFY(second.waitForFinished(10000));

    const SavedQueue after = SavedQueue::load(saved);
    QCOMPARE(after.entries, (QList<SavedQueue::Entry>{{m_inputs[0], {}}, {m_inputs[1], {}}}));
    QCOMPARE(after.leftovers, RunLeftovers());
}

QTEST_GUILESS_MAIN(tst_QueueRestore)
#include "tst_queuerestore.moc"
