#pragma once

#include <QObject>

// The terminal's job control as Qt signals, delivered from the event loop: SIGTSTP (Ctrl+Z) asks
// the program to suspend, SIGCONT (fg, bg) says it runs again. The handler itself only writes one
// byte to a socket pair. One per process.
class SuspendSignals : public QObject {
    Q_OBJECT
public:
    explicit SuspendSignals(QObject *parent = nullptr);

    // Stops this process as SIGTSTP's default action would; it goes on at SIGCONT.
    static void suspendThisProcess();

signals:
    void suspendRequested();
    void continued();
};
