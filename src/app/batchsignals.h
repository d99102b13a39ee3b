#pragma once

#include "platform/stopsignals.h"
#include "platform/suspendsignals.h"

#include <QObject>

class BatchEngine;

// The signals from outside that end or hold a batch, for the window and --batch alike. SIGTERM,
// SIGINT and SIGHUP become stopRequested. Ctrl+Z (SIGTSTP) pauses the engine's tools, which run
// in process groups of their own that the terminal does not reach, then suspends this process;
// fg or bg (SIGCONT) lets the tools go on, unless the user had paused them before. One per
// process; made before anything that a stop signal should find cleaned up.
class BatchSignals : public QObject {
    Q_OBJECT

public:
    explicit BatchSignals(QObject *parent = nullptr);

    void watch(BatchEngine &engine);

signals:
    void stopRequested(int signalNumber);

private:
    StopSignals m_stop;
    SuspendSignals m_suspend;
    BatchEngine *m_engine = nullptr;
    bool m_pausedBySuspend = false;
};
