#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusPendingCallWatcher;

// Tells the desktop about a running batch: holds off system sleep through logind, shows the
// batch's progress on the task bar (the launcher-entry signal that docks and task bars listen
// to), announces the end with a desktop notification when the user is looking elsewhere, and
// suspends or powers off the machine after a batch when the user chose so.
// A missing service, or no bus at all, is passed over in silence; nothing waits for a reply.
class DesktopIntegration : public QObject {
    Q_OBJECT

public:
    // The id of the program's desktop entry (its .desktop file's name without the suffix).
    static QString defaultDesktopId();

    // On the user's session bus and the system bus.
    explicit DesktopIntegration(QObject *parent = nullptr);
    DesktopIntegration(const QString &desktopId, const QDBusConnection &sessionBus,
                       const QDBusConnection &systemBus, QObject *parent = nullptr);

    // Asks logind to hold off sleep and shows the task-bar progress at 0.
    void batchStarted();
    // The whole batch's progress, 0 to 1; passed on only when the whole percentage changes.
    void setProgress(double fraction);
    // After a finished or a stopped batch: lets the machine sleep again, hides the task-bar
    // progress and, when the window is not the active one, shows summary in a notification.
    void batchEnded(const QString &summary, bool windowActive);
    // A paused batch lets the machine sleep; resumed, it holds sleep off again.
    void batchPaused();
    void batchResumed();

    // Ask logind to suspend or power off the machine now, without asking the user again (the
    // window counted down first).
    void suspend();
    void powerOff();

    // Whether logind's lock is held (its answer arrives a moment after batchStarted()).
    bool isInhibiting() const { return m_inhibitor.isValid(); }

private:
    void inhibitSleep();
    void inhibitAnswered(QDBusPendingCallWatcher *watcher);
    void updateLauncherEntry(const QVariantMap &properties);
    void notify(const QString &summary);
    void callLogind(const QString &method);

    QString m_desktopId;
    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    // logind keeps the lock while this descriptor is open.
    QDBusUnixFileDescriptor m_inhibitor;
    bool m_running = false;
    bool m_paused = false;
    int m_percent = 0;
};
