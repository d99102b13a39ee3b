/*
 * Routes SIGTSTP and SIGCONT through one SignalPipe into two Qt signals; suspendThisProcess stops
 * the process itself.
 */
#include "suspendsignals.h"

#include "platform/signalpipe.h"

#include <csignal>

SuspendSignals::SuspendSignals(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    auto *pipe = new SignalPipe({SIGTSTP, SIGCONT}, this);
    connect(pipe, &SignalPipe::received, this, [this](int signalNumber) {
        // Only these two numbers go to this pipe, so anything but SIGTSTP is SIGCONT.
        if (signalNumber == SIGTSTP)
            emit suspendRequested();
        else
            emit continued();
    });
#endif
}

// SIGSTOP, not SIGTSTP: raising SIGTSTP would only reach the handler, which writes to the pipe
// again.
void SuspendSignals::suspendThisProcess()
{
#ifdef Q_OS_UNIX
    ::raise(SIGSTOP);
#endif
}
