#include "suspendsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int suspendSockets[2] = {-1, -1};

void onSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(suspendSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace
#endif

SuspendSignals::SuspendSignals(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, suspendSockets) != 0)
        return;
    m_notifier = new QSocketNotifier(suspendSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SuspendSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
    sigaction(SIGCONT, &action, nullptr);
#endif
}

void SuspendSignals::suspendThisProcess()
{
#ifdef Q_OS_UNIX
    ::raise(SIGSTOP);
#endif
}

void SuspendSignals::readSignal()
{
#ifdef Q_OS_UNIX
    unsigned char bytes[16];
    const ssize_t count = ::read(suspendSockets[1], bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i) {
        if (bytes[i] == SIGTSTP)
            emit suspendRequested();
        else
            emit continued();
    }
#endif
}
