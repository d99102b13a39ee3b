#include "app/handoff.h"
#include "app/singleinstance.h"
#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "filelist/filesearch.h"
#include "ui/frmmain.h"

#include "windowfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// "Open with": files and folders named on the command line are queued in a new window; a second
// start hands them to the window that runs (this test process plays that window, the second
// start is the real program) and ends at once.
class tst_OpenWith : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandLineQueuesFilesAndFolders();
    void filesHandedToRunningWindow();
    void handOffJoinsRunningBatch();
    void noWindowTakesTheFiles();

private:
    // The running window as main() sets it up: the lock, the hand-off socket, the window.
    struct RunningWindow {
        explicit RunningWindow(const QString &home)
            : lock(home)
            , handOff(home)
            , window(home)
        {
            ready = lock.tryLock() && handOff.listen();
            connect(&handOff, &HandOffServer::filesReceived, &window, &frmMain::OpenFiles);
            window.show();
        }
        bool ready = false;
        SingleInstance lock;
        HandOffServer handOff;
        frmMain window;
    };

    // Starts the real program as a second start on the test's program folder.
    void startSecond(QProcess &process, const QStringList &files) const;
    QString makeTree() const;

    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void tst_OpenWith::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    // The lock and the socket live in the runtime folder; this process and its children share it.
    m_runtime = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(m_runtime->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toLocal8Bit());
}

void tst_OpenWith::cleanup()
{
    m_folder.reset();
    m_runtime.reset();
    qunsetenv("XDG_RUNTIME_DIR");
}

void tst_OpenWith::startSecond(QProcess &process, const QStringList &files) const
{
    process.start(QStringLiteral(VELKARIN_BUILD_DIR "/velkarin"),
                  QStringList{"--home", m_folder->home} + files);
}

// A folder tree the folder command would search: two FLV files in it, one of another kind.
QString tst_OpenWith::makeTree() const
{
    const QString tree = m_folder->root.path() + "/tree";
    for (const char *name : {"a.flv", "b.avi", "sub/c.FLV"})
        m_folder->write(tree + "/" + name, "x");
    return tree;
}

void tst_OpenWith::commandLineQueuesFilesAndFolders()
{
    const QString tree = makeTree();
    const QString bare = m_folder->root.path() + "/clip"; // a media file without extension
    const QString other = m_folder->root.path() + "/party.rmvb";
    m_folder->write(bare, "x");
    m_folder->write(other, "x");

    frmMain window(m_folder->home);
    window.show();
    QSignalSpy searched(&window, &frmMain::folderAdded);
    window.OpenFiles({bare, tree, other});
    // The files are queued at once; the folder's follow when its search ends.
    QVERIFY(searched.count() == 1 || searched.wait(20000));
    const QStringList expected = QStringList{bare, other} + FindFlvFiles(tree, '/');
    QCOMPARE(window.fileList().Paths(), expected);
    QCOMPARE(expected.size(), 4);
    QVERIFY(!window.findChild<QWidget *>("picText")->isVisible());
}

void tst_OpenWith::filesHandedToRunningWindow()
{
    const QString tree = makeTree();
    const QString clip = m_folder->root.path() + "/clip.mp4";
    m_folder->write(clip, "x");
    RunningWindow running(m_folder->home);
    QVERIFY(running.ready);
    running.window.fileList().AddPath("/queued/first.avi");
    QSignalSpy searched(&running.window, &frmMain::folderAdded);

    QProcess second;
    QSignalSpy ended(&second, &QProcess::finished);
    startSecond(second, {clip, tree});
    QVERIFY(ended.wait(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());

    QVERIFY(searched.count() == 1 || searched.wait(20000));
    QCOMPARE(running.window.fileList().Paths(),
             QStringList({"/queued/first.avi", clip}) + FindFlvFiles(tree, '/'));

    // Without files a second start ends and hands nothing over.
    QProcess empty;
    QSignalSpy emptyEnded(&empty, &QProcess::finished);
    startSecond(empty, {});
    QVERIFY(emptyEnded.wait(20000));
    QCOMPARE(empty.exitCode(), 0);
    QCOMPARE(running.window.fileList().Count(), 4);
}

// Files handed over while the window converts join the batch, as a drop does.
void tst_OpenWith::handOffJoinsRunningBatch()
{
    const QString data = QStringLiteral(VELKARIN_BUILD_DIR "/data");
    if (!QFile::exists(data + "/conv"))
        QSKIP("the encoder adapters are not built");
    QDir().mkpath(m_folder->home + "/data");
    QVERIFY(QFile::link(data + "/conv", m_folder->home + "/data/conv"));
    const QStringList clips{m_folder->root.path() + "/first.flv",
                            m_folder->root.path() + "/second.flv"};
    for (const QString &clip : clips) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                      "testsrc2=size=320x240:rate=25:duration=2,noise=alls=30:allf=t", "-f",
                      "lavfi", "-i", "sine=frequency=330:duration=2", "-shortest", clip});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    }
    const QString out = m_folder->root.path() + "/out";

    RunningWindow running(m_folder->home);
    QVERIFY(running.ready);
    frmMain &window = running.window;
    window.engine().setPlaySoundHook([] {});
    window.engine().setOpenFolderHook([](const QString &) {});
    window.findChild<QComboBox *>("cmbOF")->setCurrentIndex(2); // MPG: one stage
    window.findChild<QLineEdit *>("txtPath")->setText(out);
    window.fileList().AddPath(clips[0]);

    QProcess second;
    QSignalSpy secondEnded(&second, &QProcess::finished);
    connect(
        &window.engine(), &BatchEngine::stageStarted, this,
        [&] {
            if (second.state() == QProcess::NotRunning && secondEnded.isEmpty())
                startSecond(second, {clips[1]});
        },
        Qt::QueuedConnection);
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);
    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(finished.wait(120000));

    QVERIFY(secondEnded.count() == 1 || secondEnded.wait(20000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<QList<FailedFile>>().size(), 0);
    QStringList made = QDir(out).entryList(QDir::Files);
    QCOMPARE(made.size(), 2);
    QVERIFY2(made[0].startsWith("first-") && made[1].startsWith("second-"),
             qPrintable(made.join(' ')));
    QCOMPARE(window.fileList().Count(), 0);
}

// A window holds the program folder but takes nothing: the second start says so and fails, so
// the files are not silently lost.
void tst_OpenWith::noWindowTakesTheFiles()
{
    SingleInstance lock(m_folder->home);
    QVERIFY(lock.tryLock());
    QProcess second;
    QSignalSpy ended(&second, &QProcess::finished);
    startSecond(second, {m_folder->root.path() + "/clip.mp4"});
    QVERIFY(ended.wait(20000));
    QCOMPARE(second.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    QVERIFY2(err.startsWith("velkarin: no running window took the files"), qPrintable(err));
}

QTEST_MAIN(tst_OpenWith)
#include "tst_openwith.moc"
