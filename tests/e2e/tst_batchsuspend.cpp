#include "../footage.h"
#include "../processtree.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// velkarin --batch under the terminal's job control: Ctrl+Z (SIGTSTP) suspends the encoders,
// which run in process groups of their own, and then the program; fg (SIGCONT) lets them all go
// on, and the file comes out whole. A program killed outright, suspended or not, leaves no
// encoder behind and no partial file, even where a subreaper adopts the encoders. Real adapters
// over the real FFmpeg.
class tst_BatchSuspend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void ctrlZThenFg();
    void killedUnderSubreaper_data();
    void killedUnderSubreaper();

private:
    QTemporaryDir m_dir;
    QString m_clip;
};

namespace {

constexpr double ClipSeconds = 8;

} // namespace

void tst_BatchSuspend::initTestCase()
{
    if (!QFile::exists(VELKARIN_BUILD_DIR "/data/conv"))
        QSKIP("the adapters are not built");
    // Footage-like: detail and motion that the encoder has to work at.
    m_clip = m_dir.filePath("in/walk.flv");
    QDir().mkpath(m_dir.filePath("in"));
    QVERIFY(MakeFootageClip(m_clip, ClipSeconds));
}

void tst_BatchSuspend::ctrlZThenFg()
{
    const QString out = m_dir.filePath("out");
    QProcess batch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKARIN_WORK_DIR", m_dir.filePath("work"));
    env.insert("VELKARIN_FFMPEG_THREADS", "1"); // a run long enough to be caught under way
    batch.setProcessEnvironment(env);
    batch.start(
        VELKARIN_BUILD_DIR "/velkarin",
        {"--home", VELKARIN_BUILD_DIR, "--batch", "--format", "mpg", "--output", out, m_clip});
    QVERIFY(batch.waitForStarted());
    QByteArray err;
    QTRY_VERIFY2_WITH_TIMEOUT((err += batch.readAllStandardError()).contains("%"), err.constData(),
                              30000);
    const qint64 program = batch.processId();
    QVERIFY(processtree::descendants(program).size() >= 2); // the adapter and FFmpeg

    ::kill(pid_t(program), SIGTSTP);
    processtree::Stat self;
    QTRY_VERIFY(processtree::readStat(program, self) && self.state == 'T');
    // A stop signal takes effect when its process is next scheduled: on a busy machine a moment
    // after it was sent.
    QList<processtree::Stat> encoders;
    QTRY_VERIFY2((encoders = processtree::descendants(program)).size() >= 2
                     && processtree::allStopped(encoders),
                 qPrintable(processtree::states(encoders)));
    const qint64 ticks = processtree::cpuTicks(encoders);
    QTest::qWait(1000);
    QCOMPARE(processtree::cpuTicks(encoders), ticks);

    ::kill(pid_t(program), SIGCONT);
    QVERIFY(batch.waitForFinished(180000));
    err += batch.readAllStandardError();
    QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
    QVERIFY2(batch.exitCode() == 0, err.constData());
    const QStringList made = QDir(out).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(made.size(), 1);
    QVERIFY(made[0].endsWith(".mpg"));
    QVERIFY2(qAbs(DurationOf(QDir(out).filePath(made[0])) - ClipSeconds) < 0.5,
             qPrintable(QString::number(DurationOf(QDir(out).filePath(made[0])))));
}

void tst_BatchSuspend::killedUnderSubreaper_data()
{
    QTest::addColumn<bool>("suspended");
    QTest::newRow("suspended with Ctrl+Z") << true;
    QTest::newRow("converting") << false;
}

// A desktop session's service manager adopts what the program leaves: the encoders' process
// groups then keep a parent in the session, so the kernel neither hangs them up nor lets a
// suspended one go on.
void tst_BatchSuspend::killedUnderSubreaper()
{
    QFETCH(bool, suspended);
    const QString out = m_dir.filePath(QStringLiteral("killed%1").arg(suspended));
    QProcess reaper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKARIN_WORK_DIR", m_dir.filePath("work"));
    env.insert("VELKARIN_FFMPEG_THREADS", "1");
    reaper.setProcessEnvironment(env);
    reaper.start(VELKARIN_SUBREAPER,
                 {VELKARIN_BUILD_DIR "/velkarin", "--home", VELKARIN_BUILD_DIR, "--batch",
                  "--format", "mpg", "--output", out, m_clip});
    QVERIFY(reaper.waitForStarted());
    // Whatever happens below, closing its input ends everything left under the subreaper.
    const auto cleanUp = qScopeGuard([&reaper] {
        reaper.closeWriteChannel();
        if (!reaper.waitForFinished(30000))
            reaper.kill();
    });
    QByteArray err;
    QTRY_VERIFY2_WITH_TIMEOUT((err += reaper.readAllStandardError()).contains("%"), err.constData(),
                              30000);
    const qint64 program = reaper.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY(program > 0);
    QVERIFY(processtree::descendants(program).size() >= 2); // the adapter and FFmpeg

    if (suspended) {
        ::kill(pid_t(program), SIGTSTP);
        QList<processtree::Stat> encoders;
        QTRY_VERIFY2((encoders = processtree::descendants(program)).size() >= 2
                         && processtree::allStopped(encoders),
                     qPrintable(processtree::states(encoders)));
    }
    ::kill(pid_t(program), SIGKILL);

    // Every process below the subreaper is gone, the program itself reaped by it.
    QList<processtree::Stat> left;
    QTRY_VERIFY2_WITH_TIMEOUT((left = processtree::descendants(reaper.processId())).isEmpty(),
                              qPrintable(processtree::states(left)), 20000);
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(tst_BatchSuspend)
#include "tst_batchsuspend.moc"
