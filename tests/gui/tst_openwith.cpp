#include "../footage.h"
#include "app/handoff.h"
#include "app/singleinstance.h"
#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "filelist/filesearch.h"
#include "settings/batchendactions.h"
#include "ui/frmmain.h"

#include "windowfixture.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// "Open with": files and folders named on the command line are queued in a new window; a second
// start hands them to the window that runs (this test process plays that window, the second
// start is the real program) and ends at once. The lock and the socket live in a folder only the
// user may use, and each end makes sure the other is of the same user.
class tst_OpenWith : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandLineQueuesFilesAndFolders();
    void filesHandedToRunningWindow();
    void handOffJoinsRunningBatch();
    void noWindowTakesTheFiles();
    void handOffToClosingWindow_data();
    void handOffToClosingWindow();
    void burstOfStarts();
    void rawClientsQueueNothing_data();
    void rawClientsQueueNothing();
    void lockGoesWithItsWindow_data();
    void lockGoesWithItsWindow();
    void ownRuntimeFolderWhenNoneIsSet();
    void unsafeRuntimeFolderRefused_data();
    void unsafeRuntimeFolderRefused();
    void otherUsersClientRefused();
    void otherUsersSocketRefused();

private:
    // The running window as main() sets it up: the hand-off socket and the window. The test
    // holds the program folder's lock, so that it can put one window after another.
    struct RunningWindow {
        RunningWindow(const QString &home, const QString &socketPath)
            : handOff(socketPath)
            , window(home)
        {
            listening = handOff.listen();
            connect(&window, &frmMain::closing, &handOff, &HandOffServer::refuse);
            connect(&handOff, &HandOffServer::filesReceived, &window, &frmMain::OpenFiles);
            window.show();
        }
        HandOffServer handOff;
        frmMain window;
        bool listening = false;
    };

    QString lockPath() const;
    QString socketPath() const;
    // Starts the real program as a second start on the test's program folder.
    void startSecond(QProcess &process, const QStringList &files) const;
    QString makeTree() const;
    void linkFakeEncoders() const;

    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

namespace {

constexpr uid_t Nobody = 65534;

void makePrivate(const QString &folder)
{
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

sockaddr_un unixAddress(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(),
                std::min(size_t(name.size()), sizeof address.sun_path - 1));
    return address;
}

// Runs body in a child process as the user nobody, body's result its exit status.
template<typename Body> pid_t forkAsNobody(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20); // never outlive the test
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    return child;
}

// The child's exit status once it has ended (the event loop runs meanwhile); -1 when it did not
// exit on its own.
int exitStatusOf(pid_t child)
{
    int status = 0;
    for (const QDeadlineTimer deadline(20000); ::waitpid(child, &status, WNOHANG) != child;) {
        if (deadline.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        QTest::qWait(10);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

void tst_OpenWith::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    // The lock and the socket live in the runtime folder; this process and its children share it.
    m_runtime = std::make_unique<QTemporaryDir>();
    makePrivate(m_runtime->path());
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toLocal8Bit());
}

void tst_OpenWith::cleanup()
{
    m_folder.reset();
    m_runtime.reset();
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("VELKARIN_FAKE_ARGS");
}

QString tst_OpenWith::lockPath() const
{
    return SingleInstance::lockPathFor(m_runtime->path(), m_folder->home);
}

QString tst_OpenWith::socketPath() const
{
    return SingleInstance::socketPathFor(m_runtime->path(), m_folder->home);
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

// The program folder's encoders are the fake one, which takes its actions from
// VELKARIN_FAKE_ARGS.
void tst_OpenWith::linkFakeEncoders() const
{
    QDir().mkpath(m_folder->home + "/data");
    for (const char *tool : {"conv", "coder", "coder2"})
        QFile::link(VELKARIN_FAKE_ENCODER, m_folder->home + "/data/" + tool);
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
    SingleInstance lock(lockPath());
    QCOMPARE(lock.tryLock(), SingleInstance::Lock::Taken);
    RunningWindow running(m_folder->home, socketPath());
    QVERIFY(running.listening);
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
    for (const QString &clip : clips)
        QVERIFY(MakeClip(clip,
                         {"testsrc2=size=320x240:rate=25:duration=2,noise=alls=30:allf=t",
                          "sine=frequency=330:duration=2"}));
    const QString out = m_folder->root.path() + "/out";

    SingleInstance lock(lockPath());
    QCOMPARE(lock.tryLock(), SingleInstance::Lock::Taken);
    RunningWindow running(m_folder->home, socketPath());
    QVERIFY(running.listening);
    frmMain &window = running.window;
    window.endActions().setPlaySound([] {});
    window.endActions().setOpenFolder([](const QString &) {});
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
    SingleInstance lock(lockPath());
    QCOMPARE(lock.tryLock(), SingleInstance::Lock::Taken);
    QProcess second;
    QSignalSpy ended(&second, &QProcess::finished);
    startSecond(second, {m_folder->root.path() + "/clip.mp4"});
    QVERIFY(ended.wait(20000));
    QCOMPARE(second.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    QVERIFY2(err.startsWith("velkarin: no running window took the files"), qPrintable(err));
}

void tst_OpenWith::handOffToClosingWindow_data()
{
    QTest::addColumn<bool>("nextWindow");
    QTest::newRow("another window comes next") << true;
    QTest::newRow("the second start opens the next window") << false;
}

// Files handed to a window that is closing (its encoder still stopping) would go with it: the
// window does not take them, and the second start waits for its lock. It hands them to the window
// that comes next, once, or opens that window itself.
void tst_OpenWith::handOffToClosingWindow()
{
    QFETCH(bool, nextWindow);
    linkFakeEncoders();
    // The encoder ignores the stop, so the window stays closing until the encoder is killed.
    qputenv("VELKARIN_FAKE_ARGS",
            "--ignore-term\n--print\nPos:   1.0s     25f ( 5%)  30fps\\n\n--hang");
    auto lock = std::make_unique<SingleInstance>(lockPath());
    QCOMPARE(lock->tryLock(), SingleInstance::Lock::Taken);
    auto first = std::make_unique<RunningWindow>(m_folder->home, socketPath());
    QVERIFY(first->listening);
    frmMain &window = first->window;
    window.endActions().setPlaySound([] {});
    window.endActions().setOpenFolder([](const QString &) {});
    window.findChild<QLineEdit *>("txtPath")->setText(m_folder->root.path() + "/out");
    window.fileList().AddPath(m_folder->root.path() + "/first.flv");
    QSignalSpy progress(&window.engine(), &BatchEngine::progressChanged);
    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(progress.wait(20000));

    QSignalSpy contacts(first->handOff.findChild<QLocalServer *>(), &QLocalServer::newConnection);
    window.close();
    QVERIFY(window.isVisible());
    const QString late = m_folder->root.path() + "/late.flv";
    QProcess second;
    QSignalSpy ended(&second, &QProcess::finished);
    startSecond(second, {late});
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 20000);
    QVERIFY2(!contacts.isEmpty(), "the second start came only after the window had closed");
    QVERIFY(!window.fileList().Paths().contains(late));
    QCOMPARE(second.state(), QProcess::Running); // it waits for the lock
    first.reset();

    if (nextWindow) {
        RunningWindow next(m_folder->home, socketPath());
        QVERIFY(next.listening);
        QVERIFY(ended.count() == 1 || ended.wait(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(next.window.fileList().Paths(), QStringList{late});
        return;
    }
    // The lock goes with the window; the second start takes it and becomes the window, which
    // a third start then reaches.
    lock.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath()), 20000);
    QCOMPARE(SingleInstance(lockPath()).tryLock(), SingleInstance::Lock::Held);
    QProcess third;
    startSecond(third, {m_folder->root.path() + "/third.flv"});
    QVERIFY(third.waitForFinished(30000));
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(second.state(), QProcess::Running);
    second.kill();
    second.waitForFinished();
}

// Many second starts at once, each with a file: every file is queued once, and each start says
// its file was taken exactly when it was.
void tst_OpenWith::burstOfStarts()
{
    SingleInstance lock(lockPath());
    QCOMPARE(lock.tryLock(), SingleInstance::Lock::Taken);
    RunningWindow running(m_folder->home, socketPath());
    QVERIFY(running.listening);
    constexpr int Starts = 100;
    std::vector<std::unique_ptr<QProcess>> starts;
    int ended = 0;
    for (int i = 0; i < Starts; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        connect(starts.back().get(), &QProcess::finished, this, [&ended] { ++ended; });
        startSecond(*starts.back(), {QStringLiteral("/clips/%1.flv").arg(i)});
    }
    QTRY_COMPARE_WITH_TIMEOUT(ended, Starts, 180000);
    const QStringList queued = running.window.fileList().Paths();
    for (int i = 0; i < Starts; ++i) {
        QProcess &start = *starts[i];
        const QByteArray err = start.readAllStandardError();
        const int times = int(queued.count(QStringLiteral("/clips/%1.flv").arg(i)));
        QVERIFY2(times == (start.exitCode() == 0 ? 1 : 0), err.data());
        QVERIFY2(start.exitCode() == 0, err.data());
    }
    QCOMPARE(queued.size(), Starts);
}

void tst_OpenWith::rawClientsQueueNothing_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("gaveUp"); // closes its end before the window reads the message
    const QString clip = QDir::tempPath() + "/a.flv";
    QTest::newRow("relative path") << QStringList{clip, "clip.mp4"} << false;
    // Its deadline passed while the window was busy: it reports failure, so the window must not
    // queue the files after all.
    QTest::newRow("client that gave up") << QStringList{clip} << true;
}

// Clients of the same user that are not a well-behaved second start get no answer, and nothing
// of their message is queued.
void tst_OpenWith::rawClientsQueueNothing()
{
    QFETCH(QStringList, files);
    QFETCH(bool, gaveUp);
    SingleInstance lock(lockPath());
    QCOMPARE(lock.tryLock(), SingleInstance::Lock::Taken);
    RunningWindow running(m_folder->home, socketPath());
    QVERIFY(running.listening);
    QSignalSpy received(&running.handOff, &HandOffServer::filesReceived);
    const QLocalServer *server = running.handOff.findChild<QLocalServer *>();
    QSignalSpy contacts(server, &QLocalServer::newConnection);
    QLocalSocket raw;
    QSignalSpy closed(&raw, &QLocalSocket::disconnected);
    raw.connectToServer(socketPath());
    QVERIFY(raw.waitForConnected(5000));
    raw.write(HandOffServer::Message(files));
    QVERIFY(raw.waitForBytesWritten(5000));
    if (gaveUp) {
        raw.abort(); // before the window's event loop has run
        QTRY_VERIFY(!contacts.isEmpty());
        // The window's end of the connection goes once the window has dealt with the message.
        QTRY_VERIFY(server->findChildren<QLocalSocket *>().isEmpty());
    } else {
        QVERIFY(closed.wait(5000));
        QCOMPARE(raw.readAll(), QByteArray());
    }
    QCOMPARE(received.count(), 0);
    QCOMPARE(running.window.fileList().Count(), 0);
}

enum class Holder { KilledWindow, LockFileNamingLiveProgram, EncoderOutlivingWindow };

void tst_OpenWith::lockGoesWithItsWindow_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::newRow("window killed") << Holder::KilledWindow;
    // A process number in the lock file means nothing, even of a live program of that name.
    QTest::newRow("lock file naming a live program") << Holder::LockFileNamingLiveProgram;
    // The window's lock is not inherited by the encoders it starts.
    QTest::newRow("encoder outliving its window") << Holder::EncoderOutlivingWindow;
}

void tst_OpenWith::lockGoesWithItsWindow()
{
    QFETCH(Holder, holder);
    QProcess other;
    switch (holder) {
    case Holder::KilledWindow:
        other.start(QStringLiteral(VELKARIN_BUILD_DIR "/velkarin"), {"--home", m_folder->home});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath()), 20000);
        QCOMPARE(SingleInstance(lockPath()).tryLock(), SingleInstance::Lock::Held);
        ::kill(pid_t(other.processId()), SIGKILL);
        QVERIFY(other.waitForFinished(5000));
        break;
    case Holder::LockFileNamingLiveProgram: {
        other.start("sleep", {"60"});
        QVERIFY(other.waitForStarted());
        QFile lockFile(lockPath());
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        lockFile.write(QStringLiteral("%1\nsleep\n%2\n")
                           .arg(other.processId())
                           .arg(QSysInfo::machineHostName())
                           .toUtf8());
        break;
    }
    case Holder::EncoderOutlivingWindow: {
        SingleInstance window(lockPath());
        QCOMPARE(window.tryLock(), SingleInstance::Lock::Taken);
        other.start("sleep", {"60"});
        QVERIFY(other.waitForStarted());
        break;
    }
    }
    SingleInstance next(lockPath());
    QCOMPARE(next.tryLock(), SingleInstance::Lock::Taken);
    other.kill();
    other.waitForFinished();
}

// Without a runtime folder (su, ssh, cron) the program makes one of its own in the temporary
// folder, private to the user, and the hand-off works through it.
void tst_OpenWith::ownRuntimeFolderWhenNoneIsSet()
{
    QTemporaryDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", tmp.path());
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(QStringLiteral(VELKARIN_BUILD_DIR "/velkarin"), {"--home", m_folder->home});
    const QString own = tmp.path() + QStringLiteral("/velkarin-%1").arg(::geteuid());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(SingleInstance::socketPathFor(own, m_folder->home)),
                             20000);
    struct stat folder { };
    QCOMPARE(::lstat(QFile::encodeName(own).constData(), &folder), 0);
    QCOMPARE(folder.st_mode, mode_t(S_IFDIR | 0700));
    QCOMPARE(folder.st_uid, ::geteuid());

    QProcess second;
    second.setProcessEnvironment(env);
    startSecond(second, {m_folder->root.path() + "/clip.mp4"});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    window.kill();
    window.waitForFinished();
}

void tst_OpenWith::unsafeRuntimeFolderRefused_data()
{
    // What XDG_RUNTIME_DIR names ("" unset) and what stands at the folder the program would make
    // in the temporary folder; the message names the one it cannot use.
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("reason");
    QTest::newRow("own folder open to all") << ""
                                            << "open"
                                            << "is open to other users (mode 0777)";
    QTest::newRow("own folder of another user") << ""
                                                << "foreign"
                                                << "belongs to another user (uid 65534)";
    QTest::newRow("own folder a link") << ""
                                       << "link"
                                       << "is a link, not a folder";
    QTest::newRow("own folder a file") << ""
                                       << "file"
                                       << "is not a folder";
    QTest::newRow("runtime folder open to all") << "open"
                                                << "foreign"
                                                << "belongs to another user (uid 65534)";
    QTest::newRow("runtime folder of another user") << "foreign"
                                                    << "open"
                                                    << "is open to other users (mode 0777)";
}

// A folder that another user made or may use is refused with a message: whoever could write
// there could keep the window from opening or read the files handed to it.
void tst_OpenWith::unsafeRuntimeFolderRefused()
{
    QFETCH(QString, runtime);
    QFETCH(QString, own);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    const auto make = [&](const QString &path, const QString &kind) {
        if (kind == "file") {
            m_folder->write(path, "x");
            return true;
        }
        if (kind == "link") {
            QDir().mkpath(tmp.path() + "/private");
            makePrivate(tmp.path() + "/private");
            return QFile::link(tmp.path() + "/private", path);
        }
        QDir().mkpath(path);
        if (kind == "open")
            return ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
        makePrivate(path);
        return ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.remove("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        if (!make(tmp.path() + "/run", runtime))
            QSKIP("cannot make a folder of another user here");
        env.insert("XDG_RUNTIME_DIR", tmp.path() + "/run");
    }
    const QString ownPath = tmp.path() + QStringLiteral("/velkarin-%1").arg(::geteuid());
    if (!make(ownPath, own))
        QSKIP("cannot make a folder of another user here");

    for (const QStringList &files : {QStringList{}, {m_folder->root.path() + "/clip.mp4"}}) {
        QProcess start;
        start.setProcessEnvironment(env);
        startSecond(start, files);
        QVERIFY(start.waitForFinished(20000));
        QCOMPARE(start.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(start.readAllStandardError());
        QVERIFY2(err.contains("velkarin: " + ownPath + " " + reason), qPrintable(err));
    }
    // Nothing was made in the folder that is not ours.
    if (own != "file")
        QCOMPARE(QDir(ownPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
}

// A process of another user that reaches the socket (here through a folder opened to it) gets
// no answer, and nothing of its message is queued.
void tst_OpenWith::otherUsersClientRefused()
{
    if (::geteuid() != 0)
        QSKIP("running a process as another user needs root");
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    const QString path = open.path() + "/open.socket";
    RunningWindow running(m_folder->home, path);
    QVERIFY(running.listening);
    ::chmod(QFile::encodeName(path).constData(), 0666);
    const QByteArray message = HandOffServer::Message({m_folder->root.path() + "/a.flv"});
    const sockaddr_un address = unixAddress(path);
    const pid_t child = forkAsNobody([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address))
            return 101;
        if (::write(fd, message.constData(), size_t(message.size())) != message.size())
            return 102;
        char answer = 0;
        return ::read(fd, &answer, 1) == 1 ? 1 : 0;
    });
    QVERIFY(child > 0);
    QCOMPARE(exitStatusOf(child), 0);
    QCOMPARE(running.window.fileList().Count(), 0);
}

// A socket of another user's process in the runtime folder (it could only have got there through
// a folder the program no longer uses) is not given the files.
void tst_OpenWith::otherUsersSocketRefused()
{
    if (::geteuid() != 0)
        QSKIP("running a process as another user needs root");
    SingleInstance lock(lockPath());
    QCOMPARE(lock.tryLock(), SingleInstance::Lock::Taken);
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    const QString bound = open.path() + "/squat.socket";
    const sockaddr_un address = unixAddress(bound);
    const pid_t child = forkAsNobody([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address)
            || ::listen(fd, 5))
            return 101;
        const int client = ::accept(fd, nullptr, nullptr);
        char byte = 0;
        return client >= 0 && ::read(client, &byte, 1) == 0 ? 0 : 1; // 0: it heard nothing
    });
    QVERIFY(child > 0);
    QTRY_VERIFY(QFile::exists(bound));
    QVERIFY(QFile::rename(bound, socketPath()));

    QProcess second;
    startSecond(second, {m_folder->root.path() + "/clip.mp4"});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    QVERIFY2(err.contains("belongs to another user"), qPrintable(err));
    QCOMPARE(exitStatusOf(child), 0);
}

QTEST_MAIN(tst_OpenWith)
#include "tst_openwith.moc"
