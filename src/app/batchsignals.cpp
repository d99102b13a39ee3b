/*
 * Forwards stop signals as stopRequested. On suspend it pauses the watched engine before
 * suspending this process, and records whether this pause was its own.
 */
#include "batchsignals.h"

#include "convert/batchengine.h"

#include <utility>

BatchSignals::BatchSignals(QObject *parent)
    : QObject(parent)
{
    connect(&m_stop, &StopSignals::stopRequested, this, &BatchSignals::stopRequested);
    connect(&m_suspend, &SuspendSignals::suspendRequested, this, [this] {
        if (m_engine) {
            m_pausedBySuspend = !m_engine->isPaused();
            m_engine->pause();
        }
        SuspendSignals::suspendThisProcess();
    });
    connect(&m_suspend, &SuspendSignals::continued, this, [this] {
        // exchange clears the flag, so a repeated SIGCONT resumes nothing, and an engine the user
        // paused stays paused.
        if (m_engine && std::exchange(m_pausedBySuspend, false))
            m_engine->resume();
    });
}

void BatchSignals::watch(BatchEngine &engine)
{
    m_engine = &engine;
}
