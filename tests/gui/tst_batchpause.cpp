/*
 * Drives a real main window through batches over the built encoder adapters and the real FFmpeg,
 * checking pause, stop, finish-then-stop and a restored queue. Each test gets a fresh program
 * folder whose data folder links to the adapters, queues a generated six-second FLV clip several
 * times and clicks Start. Every process below the test process counts as an encoder, so a pause is
 * judged by those processes being stopped and burning no CPU time. initTestCase must run first,
 * since it skips the whole run when the adapters are not built and makes the clip the tests share.
 */
#include "../footage.h"
#include "../processtree.h"
#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "filelist/savedqueue.h"
#include "settings/batchendactions.h"
#include "ui/frmmain.h"

#include "windowfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

// The window's pause, stop and finish-then-stop over real adapters and the real FFmpeg, and the
// queue it gives back at its start.
class tst_BatchPause : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pauseHoldsEveryEncoder_data();
    void pauseHoldsEveryEncoder();
    void stopWhilePaused();
    void finishThenStop();
    void restoredQueueIsCounted();

private:
    void startBatch(frmMain &window, const QStringList &files);
    QString out() const { return m_folder->root.path() + "/out"; }

    QTemporaryDir m_clips;
    QString m_clip;
    std::unique_ptr<ProgramFolder> m_folder;
};

namespace {

// Each made file's length is compared with this within half a second.
constexpr double ClipSeconds = 6;

QList<processtree::Stat> encoders()
{
    // The window's adapters, their FFmpeg and any ffprobe beside them all show up here, as does
    // anything else the test process starts.
    return processtree::descendants(::getpid());
}

} // namespace

void tst_BatchPause::initTestCase()
{
    if (!QFile::exists(VELKARIN_BUILD_DIR "/data/conv"))
        QSKIP("the encoder adapters are not built");
    // One FFmpeg thread each: a run long enough to be caught under way.
    qputenv("VELKARIN_FFMPEG_THREADS", "1");
    m_clip = m_clips.filePath("walk.flv");
    QVERIFY(MakeFootageClip(m_clip, ClipSeconds));
}

void tst_BatchPause::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    QDir().mkpath(m_folder->home + "/data");
    // The window looks for its tools in its home's data folder, so links to the built adapters let
    // it run them without copying.
    for (const char *tool : {"conv", "coder", "coder2"})
        QFile::link(VELKARIN_BUILD_DIR "/data/" + QString(tool), m_folder->home + "/data/" + tool);
}

// MPG (one run of conv) into the test's output folder, until every job's FFmpeg runs.
void tst_BatchPause::startBatch(frmMain &window, const QStringList &files)
{
    window.show();
    window.endActions().setPlaySound([] {});
    window.endActions().setOpenFolder([](const QString &) {});
    // Index 2 of the format box is taken here as MPG, the choice the comment above names.
    window.findChild<QComboBox *>("cmbOF")->setCurrentIndex(2);
    window.findChild<QLineEdit *>("txtPath")->setText(out());
    window.fileList().AddPaths(files);
    QTest::mouseClick(window.findChild<QPushButton *>("Command3"), Qt::LeftButton);
    // A job slot runs at least an adapter and its FFmpeg, and with fewer files than slots only
    // that many run, so with jobs=2 and three files the wait is for 4 processes.
    const int jobs = qMin(int(files.size()), window.engine().jobCount());
    QTRY_VERIFY_WITH_TIMEOUT(window.engine().isRunning() && encoders().size() >= 2 * jobs, 20000);
}

void tst_BatchPause::pauseHoldsEveryEncoder_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one job") << 1;
    QTest::newRow("two jobs") << 2;
}

void tst_BatchPause::pauseHoldsEveryEncoder()
{
    QFETCH(int, jobs);
    // The job count is read when the window is built, so batch.ini has to exist before the frmMain
    // below; the QCOMPARE after startBatch checks it was taken.
    m_folder->write(m_folder->home + "/batch.ini", QString("jobs=%1\n").arg(jobs).toLatin1());
    frmMain window(m_folder->home);
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);
    startBatch(window, QStringList(jobs, m_clip));
    QCOMPARE(window.engine().jobCount(), jobs);

    auto *pause = window.findChild<QPushButton *>("cmdPause");
    QVERIFY(pause->isEnabled());
    QTest::mouseClick(pause, Qt::LeftButton);
    QTRY_VERIFY2(processtree::allStopped(encoders()), qPrintable(processtree::states(encoders())));
    // The adapter and its FFmpeg for each job, and the ffprobe an adapter may run beside it.
    QVERIFY2(encoders().size() >= 2 * jobs, qPrintable(processtree::states(encoders())));
    // Unchanged CPU ticks over a second show the stopped processes did no work at all, beyond
    // their reported state.
    const qint64 ticks = processtree::cpuTicks(encoders());
    QTest::qWait(1000);
    QCOMPARE(processtree::cpuTicks(encoders()), ticks);
    QVERIFY(processtree::allStopped(encoders()));
    QCOMPARE(pause->text(), "继续");
    QVERIFY2(window.findChild<QLabel *>("lblStatus")->text().startsWith("已暂停"),
             qPrintable(window.findChild<QLabel *>("lblStatus")->text()));

    QTest::keyClick(&window, Qt::Key_F8); // the key does what the button does
    QCOMPARE(pause->text(), "暂停");
    // The second argument of finished is false for a batch that ran to its end and true after a
    // stop, and the first holds the files that failed.
    QVERIFY(finished.wait(180000));
    QCOMPARE(finished.first().at(1).toBool(), false);
    QVERIFY(finished.first().at(0).value<QList<FailedFile>>().isEmpty());
    const QFileInfoList made = QDir(out()).entryInfoList(QDir::Files | QDir::Hidden);
    QCOMPARE(made.size(), jobs);
    for (const QFileInfo &file : made)
        QVERIFY2(qAbs(DurationOf(file.filePath()) - ClipSeconds) < 0.5,
                 qPrintable(file.fileName()));
    QVERIFY(!pause->isEnabled());
}

void tst_BatchPause::stopWhilePaused()
{
    frmMain window(m_folder->home);
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);
    startBatch(window, {m_clip, m_clip});
    QTest::mouseClick(window.findChild<QPushButton *>("cmdPause"), Qt::LeftButton);
    QTRY_VERIFY(processtree::allStopped(encoders()));

    QTest::mouseClick(window.findChild<QPushButton *>("cmdStop"), Qt::LeftButton);
    // The stopped tools are let go on to act on the stop: well within the runner's kill grace.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(1).toBool(), true);
    // Processes may still be ending after finished, so the count is polled.
    QTRY_COMPARE(encoders().size(), 0);
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(window.fileList().Paths(), QStringList({m_clip, m_clip}));
    QCOMPARE(window.findChild<QPushButton *>("cmdPause")->text(), "暂停");
}

void tst_BatchPause::finishThenStop()
{
    frmMain window(m_folder->home);
    QSignalSpy started(&window.engine(), &BatchEngine::stageStarted);
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);
    startBatch(window, {m_clip, m_clip, m_clip});
    auto *finishStop = window.findChild<QPushButton *>("cmdFinishStop");
    QTest::mouseClick(finishStop, Qt::LeftButton);
    QVERIFY(!finishStop->isEnabled());

    QVERIFY(finished.wait(180000));
    QCOMPARE(finished.first().at(1).toBool(), true);
    // Finish-then-stop lets the stage under way end and starts none after it: one output, and two
    // of the three clips stay queued.
    QCOMPARE(started.size(), 1);
    const QFileInfoList made = QDir(out()).entryInfoList(QDir::Files | QDir::Hidden);
    QCOMPARE(made.size(), 1);
    QVERIFY(qAbs(DurationOf(made[0].filePath()) - ClipSeconds) < 0.5);
    QCOMPARE(window.fileList().Paths(), QStringList({m_clip, m_clip}));
}

void tst_BatchPause::restoredQueueIsCounted()
{
    SavedQueue saved;
    // A failure note on the first entry, a file that does not exist, and a plain entry: the window
    // restores the two real ones, keeps the note on the first row and counts the missing one in
    // its status.
    saved.entries
        = {{m_clip, "the tool crashed"}, {m_clips.filePath("gone.flv"), {}}, {m_clip, {}}};
    QVERIFY(saved.save(m_folder->home + "/queue.json"));

    frmMain window(m_folder->home);
    QCOMPARE(window.fileList().Paths(), QStringList({m_clip, m_clip}));
    QCOMPARE(window.fileList().data(window.fileList().index(0, 0), FileList::FailureRole),
             "the tool crashed");
    QCOMPARE(window.findChild<QLabel *>("lblStatus")->text(), "已恢复 2 个文件，1 个已不存在");
}

QTEST_MAIN(tst_BatchPause)
#include "tst_batchpause.moc"
