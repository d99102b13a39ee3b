#include "signalpipe.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end for each signal number; the handler reads it, so it is a plain array.
volatile sig_atomic_t writeEnds[NSIG];

void onSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // With the pair full, this signal is waiting to be read already.
    [[maybe_unused]] const ssize_t written = ::write(writeEnds[number], &byte, 1);
    errno = savedErrno;
}

} // namespace
#endif

SignalPipe::SignalPipe(const QList<int> &signalNumbers, QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_sockets) != 0)
        return;
    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalPipe::readSignals);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : signalNumbers) {
        writeEnds[number] = m_sockets[0];
        sigaction(number, &action, nullptr);
    }
#else
    // Windows: console control events would be wired here; the batch stops tools with
    // TerminateProcess there, which no handler sees anyway.
    Q_UNUSED(signalNumbers);
#endif
}

void SignalPipe::readSignals()
{
#ifdef Q_OS_UNIX
    unsigned char bytes[16];
    const ssize_t count = ::read(m_sockets[1], bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i)
        emit received(bytes[i]);
#endif
}
