/*
 * Routes SIGTERM, SIGINT and SIGHUP through one SignalPipe into stopRequested, and sets SIGPIPE to
 * be ignored.
 */
#include "stopsignals.h"

#include "platform/signalpipe.h"

#include <csignal>

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    auto *pipe = new SignalPipe({SIGTERM, SIGINT, SIGHUP}, this);
    connect(pipe, &SignalPipe::received, this, &StopSignals::stopRequested);
#endif
}

void IgnoreBrokenPipes()
{
#ifdef Q_OS_UNIX
    std::signal(SIGPIPE, SIG_IGN);
#endif
}
