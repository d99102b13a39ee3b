/*
 * Tests DesktopIntegration and AfterBatchCountdown against fake desktop services on a private
 * dbus-daemon that runs for the whole test case. initTestCase points the user's session and system
 * bus addresses at a path where nothing listens, starts the daemon with a generated config, and
 * opens two connections to it. The fakes of logind, the notification server and a task bar live on
 * one connection, while the code under test calls from the other, so every call and lock
 * descriptor passes through the daemon. Each test builds a FakeDesktop, drives the integration
 * through batch start, pause, progress and end, and checks what the fakes recorded. It uses
 * roundTrip to wait until earlier bus answers have been handled.
 */
#include "ui/afterbatchcountdown.h"
#include "ui/desktopintegration.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// A private bus like a session bus, but with no service folders: nothing installed on the
// machine (a real notification daemon, say) can be started on it.
const char busConfig[] = "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <listen>unix:dir=%1</listen>\n"
                         "  <auth>EXTERNAL</auth>\n"
                         "  <policy context=\"default\">\n"
                         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                         "    <allow eavesdrop=\"true\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n";

// Besides being registered as names in FakeDesktop, these names are checked by
// silentWithoutServices to confirm they are absent from the bus.
const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");

// logind's manager, as far as Inhibit, Suspend and PowerOff go. Each lock it hands out is the write
// end of a new pipe, so the pipe's read end sees end-of-file once every copy of that lock has been
// closed. It can hold back its answer until answerHeldCall().
class FakeLogin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    // The connection is kept so that answerHeldCall can send a reply after Inhibit has already
    // returned.
    explicit FakeLogin(const QDBusConnection &bus)
        : m_bus(bus)
    {
    }
    // Only the read ends are held here; the write ends belong to whoever still holds a lock.
    ~FakeLogin() override
    {
        for (int readEnd : std::as_const(m_readEnds))
            ::close(readEnd);
    }

    // The pipes are non-blocking and nothing ever writes to them. A read therefore returns 0 only
    // at end-of-file, meaning every copy of the write end has been closed, and -1 while any copy
    // is still open. With no Inhibit calls yet, the result is true.
    bool locksReleased() const
    {
        return std::all_of(m_readEnds.cbegin(), m_readEnds.cend(), [](int readEnd) {
            char byte;
            return ::read(readEnd, &byte, 1) == 0;
        });
    }

    // This must follow an Inhibit that held its answer. After the reply is sent, clearing
    // m_heldLock drops this side's copy, so only the copy received by the client keeps that pipe
    // open.
    void answerHeldCall()
    {
        m_bus.send(m_heldCall.createReply(QVariant::fromValue(m_heldLock)));
        m_heldLock = QDBusUnixFileDescriptor();
    }

    // When set, Inhibit holds back its reply until answerHeldCall. This lets a test end or pause a
    // batch before logind has answered.
    bool holdAnswer = false;
    // One entry per Inhibit call, holding what, who, why and mode in that order.
    QList<QStringList> calls;
    QStringList powerCalls; // "Suspend false", "PowerOff false"

public slots:
    // Only records the call; interactive is written as "true" or "false" to match the rows in
    // afterBatch_data.
    void Suspend(bool interactive)
    {
        powerCalls << QStringLiteral("Suspend %1").arg(interactive ? "true" : "false");
    }
    void PowerOff(bool interactive)
    {
        powerCalls << QStringLiteral("PowerOff %1").arg(interactive ? "true" : "false");
    }

    // Each call records its arguments, makes a new pipe, and answers with its write end, either at
    // once or later through answerHeldCall.
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode)
    {
        calls << QStringList{what, who, why, mode};
        int ends[2];
        // O_NONBLOCK lets locksReleased read without waiting. O_CLOEXEC keeps the ends out of any
        // program this process starts later.
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            qFatal("pipe2 failed");
        m_readEnds << ends[0];
        // Once the original write end is closed on the next line, only this object and the copies
        // made as it travels keep the pipe open. The read end therefore reaches end-of-file only
        // when the client drops its lock.
        const QDBusUnixFileDescriptor lock(ends[1]); // a duplicate
        ::close(ends[1]);
        if (!holdAnswer)
            return lock;
        // With a delayed reply, QtDBus ignores this slot's return value; the message kept here is
        // answered later by answerHeldCall.
        setDelayedReply(true);
        m_heldCall = message();
        m_heldLock = lock;
        return {};
    }

private:
    QDBusConnection m_bus;
    // Holds one read end per Inhibit call; the destructor closes them all.
    QList<int> m_readEnds;
    QDBusMessage m_heldCall;
    QDBusUnixFileDescriptor m_heldLock;
};

// A notification server that records every Notify call's arguments.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<QVariantList> calls;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout)
    {
        calls << QVariantList{appName, replacesId, appIcon, summary, body, actions, hints, timeout};
        // The count doubles as the notification id, so ids start at 1 and go up with each call.
        return calls.size();
    }
};

// A task bar: records the launcher-entry updates broadcast on the bus.
class LauncherListener : public QObject {
    Q_OBJECT

public:
    // Empty service and path subscribe to Update signals from any sender and object path on the
    // launcher-entry interface.
    explicit LauncherListener(const QDBusConnection &bus)
        : m_bus(bus)
    {
        // QtDBus offers signal subscription by slot name only.
        m_bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                      QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap)));
    }
    // Disconnecting stops broadcasts from reaching this object after it is destroyed.
    ~LauncherListener() override
    {
        m_bus.disconnect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                         QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap)));
    }

    QStringList uris;
    QList<QVariantMap> updates;

public slots:
    void update(const QString &uri, const QVariantMap &properties)
    {
        uris << uri;
        updates << properties;
    }

private:
    QDBusConnection m_bus;
};

// The desktop's services, registered on the bus for the fixture's lifetime.
struct FakeDesktop {
    // Each test makes its own instance on the desktop connection, so the recorded calls start
    // empty every time.
    explicit FakeDesktop(const QDBusConnection &connection)
        : bus(connection)
        , login(connection)
        , launcher(connection)
    {
        // registered is true only if all four steps succeed; && skips the remaining steps after
        // the first failure.
        registered = bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &login,
                                        QDBusConnection::ExportAllSlots)
            && bus.registerService(login1Service)
            && bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                  QDBusConnection::ExportAllSlots)
            && bus.registerService(notificationsService);
    }
    // Unregistering frees the names and paths for the next test's FakeDesktop. It runs in the
    // destructor body, before the member objects are destroyed, so no call can reach a dead
    // object.
    ~FakeDesktop()
    {
        bus.unregisterService(login1Service);
        bus.unregisterService(notificationsService);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    QDBusConnection bus;
    FakeLogin login;
    FakeNotifications notifications;
    LauncherListener launcher;
    bool registered = false;
};

// Kept at namespace scope because a message handler is a plain function and cannot hold state of
// its own.
QStringList messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messages << text;
}

} // namespace

class tst_DesktopIntegration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sleepInhibitedWhileBatchRuns_data();
    void sleepInhibitedWhileBatchRuns();
    void pauseLetsTheMachineSleep();
    void taskBarProgress();
    void notificationOnlyWhenWindowInactive();
    void silentWithoutServices_data();
    void silentWithoutServices();
    void afterBatch_data();
    void afterBatch();
    void afterBatchWaitsForADialog();

private:
    // Returns once every answer the bus owed the client before now has been handled: the bus
    // answers one connection's calls in order, and their handlers run in that order.
    void roundTrip();

    // Holds the bus config, the daemon's socket, and the "nowhere" path that the user's bus
    // addresses are set to.
    QTemporaryDir m_busDir;
    QProcess m_busDaemon;
    // Both connections start unconnected and are replaced in initTestCase.
    QDBusConnection m_desktopBus{QString()};
    QDBusConnection m_clientBus{QString()};
};

void tst_DesktopIntegration::initTestCase()
{
    // dbus-daemon is searched for on the executable path.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_busDir.isValid());
    // The user's buses, should anything ask for them, lead nowhere.
    const QByteArray nowhere = "unix:path=" + QFile::encodeName(m_busDir.filePath("nowhere"));
    // The session and system buses are redirected here, before any connection to them can be made.
    qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
    QFile config(m_busDir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // %1 becomes the temporary folder, so the daemon's socket is created inside it.
    config.write(QString::fromLatin1(busConfig).arg(m_busDir.path()).toUtf8());
    config.close();

#ifdef Q_OS_LINUX
    // The daemon goes with the test even when the test crashes.
    m_busDaemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // --print-address writes the bus address as the first line of output once the daemon listens.
    // --nofork keeps it as this child process, so kill in cleanupTestCase reaches it.
    m_busDaemon.start(daemon,
                      {QStringLiteral("--config-file=") + config.fileName(),
                       QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    QTRY_VERIFY(m_busDaemon.canReadLine());
    const QString address = QString::fromUtf8(m_busDaemon.readLine()).trimmed();

    // Two connections, so that calls and the lock's descriptor really pass through the daemon.
    m_desktopBus = QDBusConnection::connectToBus(address, QStringLiteral("fake-desktop"));
    // The connection name is reused in cleanupTestCase to disconnect it.
    m_clientBus = QDBusConnection::connectToBus(address, QStringLiteral("velkarin"));
    QVERIFY(m_desktopBus.isConnected());
    QVERIFY(m_clientBus.isConnected());
    // Inhibit's lock is a file descriptor, so the client connection must be able to receive one.
    QVERIFY(m_clientBus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing);
}

// The negative lookahead matches every warning except one starting with that text, so every other
// warning fails the current test.
void tst_DesktopIntegration::init()
{
    // The offscreen platform says it cannot size a message box's window: no fault of ours.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints)")));
}

void tst_DesktopIntegration::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("velkarin"));
    // Kills the daemon only if it was started and is still running, then waits for it to exit.
    if (m_busDaemon.state() != QProcess::NotRunning) {
        m_busDaemon.kill();
        QTRY_COMPARE(m_busDaemon.state(), QProcess::NotRunning);
    }
}

// GetId is answered by the daemon itself. QTRY keeps the event loop running until that answer
// arrives, and the loop also runs the handlers of any answers that came before it.
void tst_DesktopIntegration::roundTrip()
{
    QDBusPendingCallWatcher answer(m_clientBus.asyncCall(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"))));
    QSignalSpy answered(&answer, &QDBusPendingCallWatcher::finished);
    QTRY_COMPARE(answered.count(), 1);
}

void tst_DesktopIntegration::sleepInhibitedWhileBatchRuns_data()
{
    QTest::addColumn<bool>("endBeforeAnswer");
    QTest::newRow("batch ends after logind answered") << false;
    QTest::newRow("batch ends before logind answered") << true;
}

void tst_DesktopIntegration::sleepInhibitedWhileBatchRuns()
{
    QFETCH(bool, endBeforeAnswer);
    FakeDesktop desktop(m_desktopBus);
    QVERIFY(desktop.registered);
    // In the second row, logind's answer is held until after the batch has ended.
    desktop.login.holdAnswer = endBeforeAnswer;
    // The client connection is passed for both bus arguments, so every call goes to the fakes.
    DesktopIntegration integration(DesktopIntegration::defaultDesktopId(), m_clientBus,
                                   m_clientBus);

    integration.batchStarted();
    // It returned without waiting: the service, in this same thread, has not been reached yet.
    QVERIFY(desktop.login.calls.isEmpty());
    // The Inhibit call reaches the fake only once the event loop runs.
    QTRY_COMPARE(desktop.login.calls.size(), 1);
    QCOMPARE(desktop.login.calls.first(),
             (QStringList{QStringLiteral("sleep"), QStringLiteral("Velkarin"),
                          DesktopIntegration::tr("正在转换文件"), QStringLiteral("block")}));

    // Here the lock arrives only after batchEnded. The integration must not keep it, and must not
    // ask for another, which the checks below confirm.
    if (endBeforeAnswer) {
        integration.batchEnded(QString(), true);
        desktop.login.answerHeldCall();
        roundTrip();
    } else {
        QTRY_VERIFY(integration.isInhibiting());
        // While the batch runs, the client's copy of the lock keeps the pipe open.
        QVERIFY(!desktop.login.locksReleased());
        integration.batchEnded(QString(), true);
    }
    QVERIFY(!integration.isInhibiting());
    QTRY_VERIFY(desktop.login.locksReleased());
    // Still one Inhibit call, so a batch that has ended asks for no new lock.
    QCOMPARE(desktop.login.calls.size(), 1);
}

void tst_DesktopIntegration::pauseLetsTheMachineSleep()
{
    FakeDesktop desktop(m_desktopBus);
    QVERIFY(desktop.registered);
    DesktopIntegration integration(DesktopIntegration::defaultDesktopId(), m_clientBus,
                                   m_clientBus);
    integration.batchStarted();
    QTRY_VERIFY(integration.isInhibiting());

    // A pause gives up the lock at once, before any further bus traffic.
    integration.batchPaused();
    QVERIFY(!integration.isInhibiting());
    QTRY_VERIFY(desktop.login.locksReleased());

    integration.batchResumed();
    QTRY_VERIFY(integration.isInhibiting());
    // The resume asked for a second lock, and this one is held.
    QCOMPARE(desktop.login.calls.size(), 2);
    QVERIFY(!desktop.login.locksReleased());

    // A pause whose lock is still on its way when the batch pauses again lets it go at once.
    desktop.login.holdAnswer = true;
    integration.batchPaused();
    integration.batchResumed();
    QTRY_COMPARE(desktop.login.calls.size(), 3);
    // The third Inhibit is waiting for its answer when this pause comes, so the lock it later
    // receives must be dropped as soon as it arrives.
    integration.batchPaused();
    desktop.login.answerHeldCall();
    roundTrip();
    QVERIFY(!integration.isInhibiting());
    integration.batchEnded(QString(), true);
    QTRY_VERIFY(desktop.login.locksReleased());
}

void tst_DesktopIntegration::taskBarProgress()
{
    FakeDesktop desktop(m_desktopBus);
    QVERIFY(desktop.registered);
    // The desktop id is put into each update's URI, as the check at the end shows.
    DesktopIntegration integration(QStringLiteral("org.example.Other"), m_clientBus, m_clientBus);
    const auto shown = [](double progress) {
        return QVariantMap{{QStringLiteral("progress"), progress},
                           {QStringLiteral("progress-visible"), true}};
    };

    integration.batchStarted();
    integration.setProgress(0.25);
    integration.setProgress(0.2549); // still 25 %
    integration.setProgress(0.5);
    // A fast batch reports far more often than whole percents change.
    for (int step = 1; step <= 1000; ++step)
        integration.setProgress(0.5 + step * 0.0005);
    integration.batchEnded(QString(), true);

    // The total is 1 update at start (0.0), plus 2 for 25 % and 50 % (0.2549 still rounds to 25),
    // plus 50 for the loop's climb from 51 % to 100 %, plus 1 at the end that hides the bar.
    const int expected = 1 + 2 + 50 + 1;
    QTRY_COMPARE(desktop.launcher.updates.size(), expected);
    const QList<QVariantMap> &updates = desktop.launcher.updates;
    QCOMPARE(updates.at(0), shown(0.0));
    QCOMPARE(updates.at(1), shown(0.25));
    QCOMPARE(updates.at(2), shown(0.5));
    for (int percent = 51; percent <= 100; ++percent) {
        // Percent 51 is the fourth update, at index 3, which is why the index is percent minus 48.
        const QVariantMap &update = updates.at(percent - 48);
        QCOMPARE(qRound(update.value(QStringLiteral("progress")).toDouble() * 100), percent);
        QCOMPARE(update.value(QStringLiteral("progress-visible")), QVariant(true));
    }
    QCOMPARE(updates.last(), (QVariantMap{{QStringLiteral("progress-visible"), false}}));
    QCOMPARE(desktop.launcher.uris,
             QStringList(expected, QStringLiteral("application://org.example.Other.desktop")));
}

void tst_DesktopIntegration::notificationOnlyWhenWindowInactive()
{
    FakeDesktop desktop(m_desktopBus);
    QVERIFY(desktop.registered);
    DesktopIntegration integration(DesktopIntegration::defaultDesktopId(), m_clientBus,
                                   m_clientBus);

    // Only the second batchEnded, passed false, should lead to a Notify; the first, passed true,
    // sends none.
    integration.batchStarted();
    integration.batchEnded(QStringLiteral("已转换 3 个"), true);
    integration.batchStarted();
    integration.batchEnded(QStringLiteral("已转换 9 个，失败 1 个"), false);

    // Calls reach the service in order, so a notice for the active window would come first.
    QTRY_COMPARE(desktop.notifications.calls.size(), 1);
    // By index, the Notify arguments are app name 0, icon 2, summary 3, body 4 and hints 6.
    const QVariantList call = desktop.notifications.calls.first();
    QCOMPARE(call.at(0), QVariant(QStringLiteral("Velkarin")));
    QCOMPARE(call.at(2), QVariant(QStringLiteral("io.github.velkarin.Velkarin")));
    QCOMPARE(call.at(3), QVariant(DesktopIntegration::tr("转换结束")));
    QCOMPARE(call.at(4), QVariant(QStringLiteral("已转换 9 个，失败 1 个")));
    QCOMPARE(call.at(6).toMap().value(QStringLiteral("desktop-entry")),
             QVariant(QStringLiteral("io.github.velkarin.Velkarin")));
}

void tst_DesktopIntegration::silentWithoutServices_data()
{
    QTest::addColumn<QString>("bus");
    // "private" is the test bus with no fakes registered, "none" is a connection name never
    // opened, and "default" uses the integration's default constructor with the user's buses,
    // which lead nowhere.
    QTest::newRow("bus without the services") << QStringLiteral("private");
    QTest::newRow("connection not connected") << QStringLiteral("none");
    QTest::newRow("the user's buses, none running") << QStringLiteral("default");
}

void tst_DesktopIntegration::silentWithoutServices()
{
    QFETCH(QString, bus);
    if (bus == QLatin1String("private")) {
        QVERIFY(!m_clientBus.interface()->isServiceRegistered(login1Service));
        QVERIFY(!m_clientBus.interface()->isServiceRegistered(notificationsService));
    }
    // A QDBusConnection made from a name never connected is not connected, so every call through
    // it fails.
    const QDBusConnection connection
        = bus == QLatin1String("private") ? m_clientBus : QDBusConnection(QStringLiteral("none"));

    messages.clear();
    // Any qDebug, qWarning or similar output lands in messages. The guard puts the previous
    // handler back even when a check fails.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    const auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    {
        const auto integration = bus == QLatin1String("default")
            ? std::make_unique<DesktopIntegration>()
            : std::make_unique<DesktopIntegration>(DesktopIntegration::defaultDesktopId(),
                                                   connection, connection);
        integration->batchStarted();
        integration->setProgress(0.5);
        integration->batchEnded(QStringLiteral("已转换 1 个"), false);
        integration->batchStarted();
        roundTrip(); // the bus's error answers have come and been handled
        // The failed Inhibit leaves no lock behind.
        QVERIFY(!integration->isInhibiting());
        integration->batchEnded(QStringLiteral("已转换 1 个"), false);
    }
    roundTrip();
    QCOMPARE(messages, QStringList());
    if (bus == QLatin1String("default")) {
        // The default constructor leaves neither of the user's buses connected.
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        QVERIFY(!QDBusConnection::systemBus().isConnected());
    }
}

void tst_DesktopIntegration::afterBatch_data()
{
    // quits is how many times quitRequested is expected to fire.
    QTest::addColumn<AfterBatchAction>("action");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("powerCalls");
    QTest::addColumn<int>("quits");
    QTest::newRow("suspend") << AfterBatchAction::Suspend << false << QStringList{"Suspend false"}
                             << 0;
    QTest::newRow("power off") << AfterBatchAction::PowerOff << false
                               << QStringList{"PowerOff false"} << 0;
    QTest::newRow("suspend cancelled") << AfterBatchAction::Suspend << true << QStringList() << 0;
    QTest::newRow("power off cancelled")
        << AfterBatchAction::PowerOff << true << QStringList() << 0;
    QTest::newRow("nothing") << AfterBatchAction::Nothing << false << QStringList() << 0;
    QTest::newRow("quit") << AfterBatchAction::Quit << false << QStringList() << 1;
}

// Suspend and power off come once, after the countdown, unless it was cancelled.
void tst_DesktopIntegration::afterBatch()
{
    QFETCH(AfterBatchAction, action);
    QFETCH(bool, cancel);
    QFETCH(QStringList, powerCalls);
    QFETCH(int, quits);
    FakeDesktop desktop(m_desktopBus);
    QVERIFY(desktop.registered);
    DesktopIntegration integration(DesktopIntegration::defaultDesktopId(), m_clientBus,
                                   m_clientBus);
    QWidget window;
    window.show();
    // The countdown is parented to the window, so it is deleted with the window at the end of the
    // test.
    auto *countdown = new AfterBatchCountdown(integration, &window);
    // A one-second countdown lets the test wait past it with qWait(1500).
    countdown->setCountdownSeconds(1);
    QSignalSpy quit(countdown, &AfterBatchCountdown::quitRequested);

    countdown->start(action);
    const bool counts = action == AfterBatchAction::Suspend || action == AfterBatchAction::PowerOff;
    // Only suspend and power off show the countdown box, found by its object name.
    auto *box = window.findChild<QMessageBox *>("msgAfterBatch");
    QCOMPARE(box != nullptr, counts);
    if (box) {
        QVERIFY(box->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr); // the window stays usable
        if (cancel)
            QTest::mouseClick(box->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    }
    // When an action is expected, this waits for it to arrive rather than relying on the fixed
    // wait alone.
    if (!powerCalls.isEmpty())
        QTRY_COMPARE(desktop.login.powerCalls, powerCalls);
    QTest::qWait(1500); // past the countdown
    roundTrip();
    // After the wait, the action has still been made only once.
    QCOMPARE(desktop.login.powerCalls, powerCalls);
    QCOMPARE(quit.size(), quits);
    QVERIFY(!countdown->isPending());
    // The box is gone once the countdown is over, whether it finished or was cancelled.
    QTRY_COMPARE(window.findChild<QMessageBox *>("msgAfterBatch"), nullptr);
}

// A dialog that waits for an answer when the countdown ends holds the action back until it
// closes.
void tst_DesktopIntegration::afterBatchWaitsForADialog()
{
    FakeDesktop desktop(m_desktopBus);
    QVERIFY(desktop.registered);
    DesktopIntegration integration(DesktopIntegration::defaultDesktopId(), m_clientBus,
                                   m_clientBus);
    QWidget window;
    window.show();
    auto *countdown = new AfterBatchCountdown(integration, &window);
    countdown->setCountdownSeconds(1);
    countdown->start(AfterBatchAction::PowerOff);
    // open() shows the dialog window-modal and returns at once, leaving it as the active modal
    // widget while the countdown runs out.
    auto *question = new QDialog(&window);
    question->open();
    QCOMPARE(QApplication::activeModalWidget(), question);

    QTest::qWait(1500); // past the countdown
    roundTrip();
    // The countdown is over, but the power-off is held while the modal dialog waits for its
    // answer, and the box stays shown.
    QVERIFY(desktop.login.powerCalls.isEmpty());
    QVERIFY(countdown->isPending());
    QVERIFY(window.findChild<QMessageBox *>("msgAfterBatch")->isVisible());

    // Closing the dialog releases the held action, which is then sent once.
    question->reject();
    QTRY_COMPARE(desktop.login.powerCalls, QStringList{"PowerOff false"});
    QVERIFY(!countdown->isPending());
}

// QTEST_MAIN creates the application object that the widgets need and runs the test functions.
QTEST_MAIN(tst_DesktopIntegration)
#include "tst_desktopintegration.moc"
