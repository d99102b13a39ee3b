#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal, delivered from the event loop (the handler
// itself only writes one byte to a socket pair). One per process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);

signals:
    void stopRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

// A write to a closed pipe then fails with an error the writer handles, instead of ending the
// process before it can clean up.
void IgnoreBrokenPipes();
