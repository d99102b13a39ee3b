#include "desktopintegration.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <cmath>

namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// Listeners match on the interface and the application URI, so any path below this one serves.
const QString launcherEntryPath = QStringLiteral("/com/canonical/unity/launcherentry/velkarin");
const QString launcherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

const QString progressKey = QStringLiteral("progress");
const QString progressVisibleKey = QStringLiteral("progress-visible");

} // namespace

QString DesktopIntegration::defaultDesktopId()
{
    return QStringLiteral("io.github.velkarin.Velkarin");
}

DesktopIntegration::DesktopIntegration(QObject *parent)
    : DesktopIntegration(defaultDesktopId(), QDBusConnection::sessionBus(),
                         QDBusConnection::systemBus(), parent)
{
}

DesktopIntegration::DesktopIntegration(const QString &desktopId, const QDBusConnection &sessionBus,
                                       const QDBusConnection &systemBus, QObject *parent)
    : QObject(parent)
    , m_desktopId(desktopId)
    , m_sessionBus(sessionBus)
    , m_systemBus(systemBus)
{
}

void DesktopIntegration::batchStarted()
{
    m_running = true;
    m_paused = false;
    m_percent = 0;
    updateLauncherEntry({{progressKey, 0.0}, {progressVisibleKey, true}});
    inhibitSleep();
}

void DesktopIntegration::batchPaused()
{
    if (!m_running)
        return;
    m_paused = true;
    m_inhibitor = QDBusUnixFileDescriptor();
}

void DesktopIntegration::batchResumed()
{
    if (!m_running || !m_paused)
        return;
    m_paused = false;
    inhibitSleep();
}

void DesktopIntegration::inhibitSleep()
{
    // No check for the service first: that is a blocking round trip to the bus, and a service
    // that is absent answers the call itself with an error, which is dropped.
    if (!m_systemBus.isConnected() || m_inhibitor.isValid())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service, login1Path, login1Manager,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Velkarin") << tr("正在转换文件")
         << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(m_systemBus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            &DesktopIntegration::inhibitAnswered);
}

void DesktopIntegration::inhibitAnswered(QDBusPendingCallWatcher *watcher)
{
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    // A lock that arrives after its batch ended or paused is let go at once, with the watcher's
    // copy.
    if (reply.isValid() && m_running && !m_paused && !m_inhibitor.isValid())
        m_inhibitor = reply.value();
    watcher->deleteLater();
}

void DesktopIntegration::setProgress(double fraction)
{
    if (!m_running)
        return;
    fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    const int percent = static_cast<int>(std::lround(fraction * 100));
    if (percent == m_percent)
        return;
    m_percent = percent;
    updateLauncherEntry({{progressKey, fraction}, {progressVisibleKey, true}});
}

void DesktopIntegration::batchEnded(const QString &summary, bool windowActive)
{
    m_running = false;
    m_paused = false;
    m_inhibitor = QDBusUnixFileDescriptor();
    updateLauncherEntry({{progressVisibleKey, false}});
    if (!windowActive)
        notify(summary);
}

void DesktopIntegration::suspend()
{
    callLogind(QStringLiteral("Suspend"));
}

void DesktopIntegration::powerOff()
{
    callLogind(QStringLiteral("PowerOff"));
}

void DesktopIntegration::callLogind(const QString &method)
{
    if (!m_systemBus.isConnected())
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(login1Service, login1Path, login1Manager, method);
    call << false; // not interactive: no password prompt from polkit
    // A refusal answers with an error, which is dropped as a missing service's is.
    m_systemBus.asyncCall(call);
}

void DesktopIntegration::updateLauncherEntry(const QVariantMap &properties)
{
    if (!m_sessionBus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(launcherEntryPath, launcherEntryInterface,
                                                     QStringLiteral("Update"));
    signal << QStringLiteral("application://%1.desktop").arg(m_desktopId) << properties;
    m_sessionBus.send(signal);
}

void DesktopIntegration::notify(const QString &summary)
{
    if (!m_sessionBus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        notificationsService, notificationsPath, notificationsService, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), m_desktopId}};
    call << QStringLiteral("Velkarin") << 0u << m_desktopId << tr("转换结束") << summary
         << QStringList() << hints << -1;
    // Nobody waits for the notification's id; an error answer is dropped the same way.
    m_sessionBus.asyncCall(call);
}
