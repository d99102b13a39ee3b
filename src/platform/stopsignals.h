#pragma once

#include <QObject>

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal, delivered from the event loop. One per
// process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);

signals:
    void stopRequested(int signalNumber);
};

// A write to a closed pipe then fails with an error the writer handles, instead of ending the
// process before it can clean up.
void IgnoreBrokenPipes();
